#include "sdl/sdl_audio.h"

#include <SDL.h>

#include "core/wav.h"

namespace drawkit {

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::play(const Sound* sound, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sound) {
        if (device_) SDL_ClearQueuedAudio(device_);
        return true;
    }
    if (!started_) {
        // Tried again at the next sound: a device may come later.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio device (") + SDL_GetError() + ")";
            return false;
        }
        started_ = true;
    }
    const SDL_AudioFormat format = sound->bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    // The device takes the sound's own format, and SDL converts it for the hardware where that
    // differs; a sound in another format reopens it.
    if (device_ && (spec_.freq != sound->rate || spec_.format != format || spec_.channels != sound->channels)) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (!device_) {
        SDL_AudioSpec want{};
        want.freq = sound->rate;
        want.format = format;
        want.channels = Uint8(sound->channels);
        want.samples = 1024;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
        if (!device_) {
            error = std::string("cannot open the audio device (") + SDL_GetError() + ")";
            return false;
        }
    }
    SDL_ClearQueuedAudio(device_);
    if (!sound->samples.empty() && SDL_QueueAudio(device_, sound->samples.data(), Uint32(sound->samples.size())) != 0) {
        error = std::string("the audio device takes no sound (") + SDL_GetError() + ")";
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

}  // namespace drawkit
