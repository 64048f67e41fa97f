// Sounds in memory, and how the kit reads them: decodeWav() takes a WAV file's bytes, whatever
// they are, and gives its samples or the reason it cannot.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace drawkit {

// PCM samples as a WAV holds them: frames of channels samples, each 8 bits unsigned or 16 bits
// signed little-endian.
struct Sound {
    int rate = 0;      // frames a second
    int channels = 0;  // 1 or 2
    int bits = 0;      // 8 or 16
    std::vector<unsigned char> samples;
};

// The sound in a WAV file's bytes: RIFF/WAVE with a PCM "fmt " chunk (or the extensible one with
// a PCM subformat) of 8 or 16 bits, 1 or 2 channels and a rate of 1 to 1 000 000, then "data".
// Chunks in between are skipped; a data chunk that claims more than the file holds keeps what
// is there, in whole frames. False, with the reason in error, for anything else.
bool decodeWav(const unsigned char* data, std::size_t size, Sound& sound, std::string& error);

// The sound as a WAV file of the plainest form: RIFF, a 16-byte PCM "fmt ", "data".
std::vector<unsigned char> encodeWav(const Sound& sound);

}  // namespace drawkit
