// The SDL platform's sound: SDL's audio device, opened at the first sound (so that
// SDL_AUDIODRIVER chooses it, and a program that plays nothing starts no audio), its samples
// queued to the device's own thread.
#pragma once

#include <SDL_audio.h>

#include <mutex>
#include <string>

namespace drawkit {

struct Sound;

class SdlAudio {
  public:
    SdlAudio() = default;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio();

    // Plays sound in place of the one playing (null: stops it); false with the reason in error
    // when there is no audio device or it takes no sound. Any thread; returns at once.
    bool play(const Sound* sound, std::string& error);

  private:
    std::mutex mutex_;
    bool started_ = false;       // SDL's audio subsystem is up
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};        // the open device's format, the sound's own
};

}  // namespace drawkit
