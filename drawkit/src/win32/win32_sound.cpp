#include "win32/win32_sound.h"

#include "windows/gdi.h"  // <windows.h> first

#include <mmsystem.h>

#include "core/wav.h"

namespace drawkit {

Win32Sound::~Win32Sound() { PlaySoundW(nullptr, nullptr, 0); }

bool Win32Sound::play(const Sound* sound, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stopping first, and waiting for it, frees the memory the system plays from.
    PlaySoundW(nullptr, nullptr, 0);
    playing_.clear();
    if (!sound) return true;
    // An asynchronous PlaySound says yes before it opens a device: with none, it would be
    // silent and say nothing.
    if (waveOutGetNumDevs() == 0) {
        error = "no audio device";
        return false;
    }
    playing_ = encodeWav(*sound);
    if (!PlaySoundW(reinterpret_cast<LPCWSTR>(playing_.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
        playing_.clear();
        error = "no audio device (the system plays no sound)";
        return false;
    }
    return true;
}

}  // namespace drawkit
