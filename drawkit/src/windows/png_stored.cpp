// writePng where there is no Cairo (Windows): RGB rows in a zlib stream of stored (uncompressed)
// blocks. Larger than a compressed PNG, and as exact.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/canvas.h"

namespace drawkit {
namespace {

// Builds a whole PNG in memory, then writes it to the path in one go. writePng() unpacks the
// pixels into rows, wraps them in a zlib stream closed by an Adler-32 checksum, and has chunk()
// frame the header, the data and the end marker with a length and a CRC. put32() supplies the
// big-endian order that these fields need. The top byte of each pixel is dropped, so no alpha is
// stored.
std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and again on return lets an earlier result be passed as crc to continue
    // over more data.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, so start is taken after the length
    // is written.
    put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

bool writePng(const char* path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string& error) {
    // Each row: filter type 0, then red, green, blue.
    std::vector<unsigned char> raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            // The stride counts pixels, not bytes.
            const std::uint32_t p = pixels[std::size_t(y) * stride + x];
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
        }
    }
    std::vector<unsigned char> z{0x78, 0x01};
    std::uint32_t a = 1, b = 0;  // Adler-32
    for (const unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        // A stored block holds its length in 16 bits, so 70000 bytes become a block of 65535
        // marked 0 and a final one of 4465 marked 1. The loop tests at its end, so empty input
        // still gets its one final block.
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // The length and its complement go low byte first, unlike the numbers from put32().
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    put32(z, (b << 16) | a);

    std::vector<unsigned char> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    std::vector<unsigned char> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", z);
    chunk(file, "IEND", {});
    FILE* f = std::fopen(path, "wb");
    const bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Buffered bytes may reach the disk only at closing, so a failed fclose also counts as a
    // failed write.
    if (f && std::fclose(f) != 0) return error = std::string("cannot write ") + path, false;
    if (!ok) error = std::string("cannot write ") + path;
    return ok;
}

}  // namespace drawkit
