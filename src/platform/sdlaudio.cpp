/*
 * Makes a square wave in SDL's audio callback, which takes the frequency from an atomic that the
 * program's thread sets. Tones pause and resume one open device; closing it when idle lets the
 * next tone open it afresh.
 */
#include "platform/sdlaudio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/sdlchatter.hpp"

namespace {

constexpr int audioRate = 44100;
constexpr int16_t toneAmplitude = 4000;  // about an eighth of full scale: audible, not harsh

// The phase runs from 0 to 1 over a period, high in the first half, and carries over between calls
// so the wave joins up. At 1000 Hz a period is 44.1 samples.
void fillTone(void* userdata, Uint8* stream, int length) {
  auto* tone = static_cast<ToneState*>(userdata);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(int16_t));
  const int hz = tone->hz.load(std::memory_order_relaxed);
  const double step = static_cast<double>(hz) / audioRate;
  for (int i = 0; i < count; ++i) {
    samples[i] = hz > 0 ? (tone->phase < 0.5 ? toneAmplitude : static_cast<int16_t>(-toneAmplitude)) : 0;
    tone->phase += step;
    if (tone->phase >= 1.0) tone->phase -= std::floor(tone->phase);
  }
}

// The program's icon, data/talvero.svg, drawn pixel for pixel for the window (the desktop's

void openAudio(SdlAudio& s) {
  // Set before the attempt: after a failure, later tones return at once instead of trying again.
  s.tried = true;
  int started = -1;
  withLibraryChatterSilenced([&] { started = SDL_InitSubSystem(SDL_INIT_AUDIO); });
  if (started != 0) return;
  SDL_AudioSpec want{};
  want.freq = audioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms, so a tone starts and stops promptly
  want.callback = fillTone;
  want.userdata = &s.tone;
  SDL_AudioSpec have{};
  withLibraryChatterSilenced([&] { s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); });
  if (s.device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void soundTone(SdlAudio& s, int hz) {
  if (!s.tried) openAudio(s);
  if (s.device == 0) return;
  // At half the sample rate the step is 0.5, one sample high and one low, the fastest wave
  // possible.
  s.tone.hz.store(std::min(hz, audioRate / 2), std::memory_order_relaxed);
  SDL_PauseAudioDevice(s.device, 0);
  s.sounding = true;
}

void silenceTone(SdlAudio& s) {
  if (s.device != 0) SDL_PauseAudioDevice(s.device, 1);
  s.sounding = false;
}

void closeIdleAudio(SdlAudio& s) {
  if (s.device == 0 || s.sounding) return;
  SDL_CloseAudioDevice(s.device);
  s.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Lets soundTone open the device again.
  s.tried = false;
}

void closeAudio(SdlAudio& s) {
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
  if (s.tried) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.tried = false;
}
