/*
 * Converts between WAV bytes and a Sound. Decoding walks the chunks in order: the format chunk is
 * checked and fills in the sound's fields, and the first data chunk after it supplies the samples
 * and ends the walk. The format must come first because the frame size that trims the samples is
 * computed from it. Encoding writes a fixed 44-byte header, then the samples.
 */
#include "core/wav.h"

#include <cstdint>
#include <cstring>

namespace drawkit {
namespace {

std::uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would
    // overflow a plain int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

constexpr unsigned kPcm = 1, kExtensible = 0xFFFE;
constexpr std::uint32_t kMaxRate = 1000000;

// The format chunk's fields; "" or why the kit cannot play them.
std::string readFormat(const unsigned char* p, std::uint32_t size, Sound& sound) {
    if (size < 16) return "its format chunk is too short";
    unsigned tag = le16(p);
    if (tag == kExtensible) {
        // The subformat GUID's first two bytes name the format; the rest is the same for all.
        if (size < 40) return "its extensible format chunk is too short";
        // The subformat follows 16 bytes of common fields, a 2-byte extension size, 2 bytes of
        // valid bits and a 4-byte channel mask: offset 24.
        tag = le16(p + 24);
    }
    if (tag != kPcm) return "not PCM samples (format " + std::to_string(tag) + ")";
    const unsigned channels = le16(p + 2), bits = le16(p + 14), block = le16(p + 12);
    const std::uint32_t rate = le32(p + 4);
    if (channels != 1 && channels != 2) return std::to_string(channels) + " channels, not 1 or 2";
    if (bits != 8 && bits != 16) return std::to_string(bits) + "-bit samples, not 8 or 16";
    if (rate < 1 || rate > kMaxRate) return "a rate of " + std::to_string(rate) + " frames a second";
    // For 16-bit stereo this must be 2 * 16 / 8 = 4.
    if (block != channels * bits / 8) return "a frame size that does not match its samples";
    sound.rate = int(rate);
    sound.channels = int(channels);
    sound.bits = int(bits);
    return "";
}

}  // namespace

bool decodeWav(const unsigned char* data, std::size_t size, Sound& sound, std::string& error) {
    // Clears the caller's sound before reading, so data must not point into its samples.
    sound = Sound{};
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV sound";
        return false;
    }
    bool format = false;
    // From here at never passes size, so the unsigned size - at cannot wrap.
    std::size_t at = 12;
    // Chunks: a four-letter name, a 32-bit size, the bytes, and a pad byte after an odd size.
    while (size - at >= 8) {
        const unsigned char* name = data + at;
        const std::uint32_t length = le32(data + at + 4);
        at += 8;
        const std::size_t there = size - at;
        if (std::memcmp(name, "fmt ", 4) == 0) {
            // Unlike sample data, a cut-off format chunk is refused.
            if (length > there) break;
            error = readFormat(data + at, length, sound);
            if (!error.empty()) {
                sound = Sound{};  // a later format refused leaves nothing of an earlier one
                return false;
            }
            format = true;
        } else if (std::memcmp(name, "data", 4) == 0) {
            if (!format) break;
            const std::size_t frame = std::size_t(sound.channels) * std::size_t(sound.bits / 8);
            // With 4-byte frames, a claimed length of 10 and 7 bytes there, 7 / 4 * 4 keeps 4. The
            // checks in readFormat keep frame from being zero.
            const std::size_t kept = (length < there ? length : there) / frame * frame;
            sound.samples.assign(data + at, data + at + kept);
            return true;
        }
        if (length > there) break;
        at += length;
        // A last odd chunk may lack its pad byte.
        if (length % 2 && at < size) ++at;
    }
    error = format ? "no sound data" : "no format chunk before its sound data";
    sound = Sound{};
    return false;
}

std::vector<unsigned char> encodeWav(const Sound& sound) {
    std::vector<unsigned char> out;
    const std::uint32_t length = std::uint32_t(sound.samples.size());
    const unsigned block = unsigned(sound.channels * sound.bits / 8);
    out.reserve(44 + length + 1);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after these first 8 bytes: 36 of header, the samples and any pad. Three
    // sample bytes give 36 + 3 + 1 = 40, in a file of 48.
    put32(out, 36 + length + length % 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, kPcm);
    put16(out, unsigned(sound.channels));
    put32(out, std::uint32_t(sound.rate));
    put32(out, std::uint32_t(sound.rate) * block);
    put16(out, block);
    put16(out, unsigned(sound.bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // The pad byte is left out of this length, so decoding returns the same samples.
    put32(out, length);
    out.insert(out.end(), sound.samples.begin(), sound.samples.end());
    if (length % 2) out.push_back(0);
    return out;
}

}  // namespace drawkit
