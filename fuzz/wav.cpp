// wav: any bytes as a WAV file, through the reader playSound() hands a file's bytes to. A sound
// read must be one the players take (1 or 2 channels, 8 or 16 bits, a rate they accept, whole
// frames, no more samples than the file held), and the file the kit writes of it, which the
// Windows player plays, must read back as the same sound.
#include <cstdint>
#include <string>
#include <vector>

#include "core/wav.h"
#include "input.h"

namespace dk = drawkit;

namespace {

// RIFF, its size, WAVE, the format chunk's name, size and 16 bytes, data's name and size.
constexpr std::size_t kSmallestHead = 44;

bool same(const dk::Sound& a, const dk::Sound& b) {
    return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits && a.samples == b.samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dk::Sound sound;
    std::string error;
    const bool read = dk::decodeWav(data, size, sound, error);
    if (read != error.empty()) fuzz::broken("a sound with a reason, or no sound and no reason");
    if (!read) {
        if (!same(sound, dk::Sound{})) fuzz::broken("part of a sound left after a refusal");
        return 0;
    }
    if (sound.channels != 1 && sound.channels != 2) fuzz::broken("a sound of channels the players do not take");
    if (sound.bits != 8 && sound.bits != 16) fuzz::broken("a sound of sample bits the players do not take");
    if (sound.rate < 1 || sound.rate > 1000000) fuzz::broken("a sound at a rate the kit refuses");
    if (sound.samples.size() % std::size_t(sound.channels * sound.bits / 8))
        fuzz::broken("a sound that ends within a frame");
    if (sound.samples.size() > size - kSmallestHead) fuzz::broken("more samples than the file held");

    const std::vector<unsigned char> file = dk::encodeWav(sound);
    if (file.size() != kSmallestHead + sound.samples.size() + sound.samples.size() % 2)
        fuzz::broken("a written file of another size than its samples need");
    dk::Sound again;
    if (!dk::decodeWav(file.data(), file.size(), again, error)) fuzz::broken(("the written file refused: " + error).c_str());
    if (!same(sound, again)) fuzz::broken("the written file read back as another sound");
    return 0;
}
