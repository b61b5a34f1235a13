#pragma once
// When the application's hints show and hide: a pause on a control before the hint appears, a
// time after which it goes, and the messages that end it at once.
#include "platform/ui/Windows.h"

// Whether a message retrieved by the loop ends a hint that shows or waits to show: a press or a
// key (the hint shows again only on another control).
bool LtEndsHint(UINT Msg);
