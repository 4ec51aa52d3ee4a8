// The PC speaker of the window: a square wave through an SDL audio device, opened with the
// first tone and closed again while the program waits idle.
#pragma once

#include <SDL.h>

#include <atomic>

struct ToneState {
  std::atomic<int> hz{0};
  double phase = 0.0;  // touched by the audio thread only
};

struct SdlAudio {
  bool tried = false;  // the audio subsystem was started for the device
  SDL_AudioDeviceID device = 0;
  bool sounding = false;
  ToneState tone;
};

// Sounds hz, opening the device on the first tone; without a sound device nothing is heard.
void soundTone(SdlAudio& audio, int hz);
void silenceTone(SdlAudio& audio);
// Before a wait that may last long: a paused device's thread still wakes every period; the
// next tone opens it again.
void closeIdleAudio(SdlAudio& audio);
void closeAudio(SdlAudio& audio);
