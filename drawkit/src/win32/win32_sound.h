// The Win32 platform's sound: winmm's PlaySound from a WAV in memory, played asynchronously.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace drawkit {

struct Sound;

class Win32Sound {
  public:
    Win32Sound() = default;
    Win32Sound(const Win32Sound&) = delete;
    Win32Sound& operator=(const Win32Sound&) = delete;
    ~Win32Sound();

    // Plays sound in place of the one playing (null: stops it); false with the reason in error
    // when the system plays nothing. Returns at once.
    bool play(const Sound* sound, std::string& error);

  private:
    std::mutex mutex_;
    std::vector<unsigned char> playing_;  // the WAV the system reads while it plays
};

}  // namespace drawkit
