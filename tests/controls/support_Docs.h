#pragma once
// Pictures for the documentation, rendered headlessly by the tests that show the controls.

#include "platform/backend/headless/TestDriver.h"

// Whether this run refreshes the pictures in docs/ (LT_UPDATE_DOCS=1).
bool UpdatingDocs();
// Saves the part Area of the desktop (kept on the screen) as docs/Name; true when written.
bool SaveDocsPicture(TLtTestDriver& Driver, TRect Area, const char* Name);
