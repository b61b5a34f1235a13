#pragma once
// In-memory wave playback: a RIFF WAVE image (a "WAV" resource, say) played
// asynchronously. A call returns at once; the audio system is brought up on
// a background thread the first time something plays, so neither start-up
// nor the user interface ever waits for it. A new sound cuts off the one
// still playing. Without an audio device, or with bytes that are not a
// playable wave, nothing plays and nothing is said.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// Plays the wave image. The bytes are copied: the caller may free them.
void LtPlayWave(const uint8_t* Data, size_t Size);

// Plays the resource `Name` of type "WAV". False (nothing plays) when there
// is no such resource.
bool LtPlaySoundResource(std::string_view Name);

// Where wave images go instead of the audio device; nullptr restores the
// device. Tests use it to see what the program asked to play.
using LtSoundSink = std::function<void(const uint8_t* Data, size_t Size)>;
void LtSetSoundSink(LtSoundSink Sink);

// Waits until nothing is playing any more and the audio device has been
// let go (after a sound ends the device is closed, so an idle program keeps
// no audio stream open). False when that did not happen within TimeoutMs.
bool LtWaitSoundIdle(int TimeoutMs);
