#pragma once
// The desktop's event sounds: named sounds of the freedesktop sound theme ("dialog-warning",
// "dialog-error", "dialog-information", "dialog-question", "bell"), played through libcanberra,
// which picks the user's sound theme and output. Sounds play on a thread of their own: whoever
// asks for one never waits for it.

#include <functional>
#include <string>

// Asks for the event sound EventId and returns at once. False when no sound system can play it
// (no sound server or device, or libcanberra failed before): the caller rings the bell instead.
bool LtPlayEventSound(const std::string& EventId);

// The event sound for a message beep type (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK, anything else: the plain bell).
const char* LtEventSoundForBeep(unsigned BeepType);

// Replaces the player (tests record the sounds asked for); nullptr puts libcanberra back.
using LtEventSoundPlayer = std::function<bool(const std::string& EventId)>;
void LtSetEventSoundPlayer(LtEventSoundPlayer Player);
