// The BMP reader. Every offset and count the file gives is checked against its size before it is
// used, and the pixels' room is taken only once the file is known to hold them.
#include "core/bmp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/image.h"

namespace drawkit {
namespace {

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// An RLE run of 2 bytes gives at most 255 pixels; files that skip most of their pixels (with
// deltas or an early end) beyond this many pixels a byte are refused.
constexpr std::uint64_t kRlePixelsPerByte = 128;

std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// One channel of a bit-field pixel, scaled to 0..255.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Field(std::uint32_t m) : mask(m) {
        if (!mask) return;
        while (!(mask >> shift & 1)) ++shift;
        max = mask >> shift;
    }
    std::uint32_t operator()(std::uint32_t pixel) const {
        if (!max) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return std::uint32_t(max <= 255 ? (v * 255 + max / 2) / max : v * 255 / max);
    }
};

struct Header {
    std::int64_t width = 0, height = 0;  // height < 0: rows stored top-down
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colours = 0;
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    bool hasAlphaMask = false;
    std::size_t palette = 0, paletteEntry = 4;  // where the palette starts, and its entries' size
};

std::string readHeader(const unsigned char* d, std::size_t size, Header& h) {
    if (size < 18) return "the file ends early (truncated)";
    const std::uint32_t headerSize = le32(d + 14);
    if (headerSize < 12 || headerSize > size - 14) return "the file ends early (truncated)";
    const unsigned char* info = d + 14;
    if (headerSize == 12) {  // the OS/2 core header: 16-bit sizes, 3-byte palette entries
        h.width = le16(info + 4);
        h.height = le16(info + 6);
        h.bits = int(le16(info + 10));
        h.paletteEntry = 3;
    } else {
        if (headerSize < 40) return "an unknown BMP header";
        h.width = std::int32_t(le32(info + 4));
        h.height = std::int32_t(le32(info + 8));
        h.bits = int(le16(info + 14));
        h.compression = le32(info + 16);
        h.colours = le32(info + 32);
    }
    h.palette = 14 + std::size_t(headerSize);
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        // The masks follow a 40-byte header, or are part of a longer one.
        const std::size_t masks = h.compression == kAlphaBitFields ? 16 : 12;
        const std::size_t at = headerSize >= 52 ? 14 + 40 : h.palette;
        if (at + masks > size) return "the file ends early (truncated)";
        h.red = le32(d + at);
        h.green = le32(d + at + 4);
        h.blue = le32(d + at + 8);
        if (masks == 16 || headerSize >= 56) {
            h.alpha = le32(d + at + 12);
            h.hasAlphaMask = true;
        }
        if (headerSize < 52) h.palette += masks;
    }
    return "";
}

// The pixels of an RLE8 or RLE4 picture: indices into the palette, written where the codes say;
// every pixel the codes skip stays transparent.
std::string decodeRle(const unsigned char* p, const unsigned char* end, bool four, int width, int height,
                      bool topDown, const std::vector<std::uint32_t>& palette, std::vector<std::uint32_t>& out) {
    int x = 0, row = 0;
    auto put = [&](unsigned index) {
        if (x < width && row < height) {
            const std::size_t y = std::size_t(topDown ? row : height - 1 - row);
            out[y * std::size_t(width) + std::size_t(x)] = index < palette.size() ? palette[index] : 0xFF000000u;
        }
        ++x;
    };
    while (true) {
        if (end - p < 2) return "the file ends early (truncated)";
        const unsigned count = p[0], value = p[1];
        p += 2;
        if (count > 0) {  // a run of one index, or of two alternating ones
            for (unsigned i = 0; i < count; ++i) put(four ? (i & 1 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return "";
        } else if (value == 2) {  // move right and up (down the stored order)
            if (end - p < 2) return "the file ends early (truncated)";
            x += p[0];
            row += p[1];
            p += 2;
        } else {  // value indices as they are, padded to a 16-bit word
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (std::size_t(end - p) < padded) return "the file ends early (truncated)";
            for (unsigned i = 0; i < value; ++i) put(four ? (i & 1 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
            p += padded;
        }
        if (row >= height) return "";  // past the last row: nothing more can show
    }
}

}  // namespace

bool isBmp(const unsigned char* data, std::size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

Image decodeBmp(const unsigned char* d, std::size_t size, std::string& error) {
    Header h;
    error = readHeader(d, size, h);
    if (!error.empty()) return {};
    const bool topDown = h.height < 0;
    const std::int64_t height64 = topDown ? -h.height : h.height;
    if (h.width <= 0 || height64 <= 0) return error = "it is empty (0 pixels on a side)", Image{};
    if (h.width > kMaxImageSide || height64 > kMaxImageSide)
        return error = std::to_string(h.width) + " x " + std::to_string(height64) + " pixels, over " +
                       std::to_string(kMaxImageSide) + " on a side",
               Image{};
    const int width = int(h.width), height = int(height64);
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    const bool known = (h.compression == kRgb && (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 ||
                                                   h.bits == 24 || h.bits == 32)) ||
                       (h.compression == kRle8 && h.bits == 8) || (h.compression == kRle4 && h.bits == 4) ||
                       (fields && (h.bits == 16 || h.bits == 32));
    if (!known)
        return error = "an unknown BMP format (" + std::to_string(h.bits) + " bits, compression " +
                       std::to_string(h.compression) + ")",
               Image{};

    // The palette: at most as many entries as the depth can index and the file holds.
    std::vector<std::uint32_t> palette;
    if (h.bits <= 8) {
        std::size_t count = h.colours ? h.colours : std::size_t(1) << h.bits;
        count = std::min<std::size_t>(count, std::size_t(1) << h.bits);
        if (h.palette > size || (size - h.palette) / h.paletteEntry < count)
            return error = "the file ends early (truncated)", Image{};
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* e = d + h.palette + i * h.paletteEntry;
            palette.push_back(0xFF000000u | std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0]);
        }
    }

    const std::uint32_t offset = le32(d + 10);
    if (offset > size) return error = "the file ends early (truncated)", Image{};
    const unsigned char* data = d + offset;
    const std::size_t dataSize = size - offset;
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    const std::size_t rowBytes = (std::size_t(width) * std::size_t(h.bits) + 31) / 32 * 4;
    if (rle ? pixels > dataSize * kRlePixelsPerByte : std::uint64_t(rowBytes) * std::uint64_t(height) > dataSize)
        return error = "the file cannot hold the " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels its header promises",
               Image{};

    if (rle) {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pixels), 0);
        error = decodeRle(data, data + dataSize, h.compression == kRle4, width, height, topDown, palette, out);
        if (!error.empty()) return {};
        return ImageAccess::make(width, height, std::move(out));
    }

    // Uncompressed rows: palette indices, 5-5-5 or bit fields in 16 bits, BGR bytes, or 32 bits.
    if (!fields) {
        if (h.bits == 16) h.red = 0x7C00, h.green = 0x03E0, h.blue = 0x001F;
        if (h.bits == 32) h.red = 0xFF0000, h.green = 0xFF00, h.blue = 0xFF;
    }
    // 32-bit pixels without an alpha mask keep their alpha in the byte the colours leave free,
    // unless it is 0 everywhere (files that leave it unused).
    const bool guessAlpha = h.bits == 32 && !h.hasAlphaMask;
    if (guessAlpha) h.alpha = 0xFF000000u & ~(h.red | h.green | h.blue);
    const Field red(h.red), green(h.green), blue(h.blue), alpha(h.alpha);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pixels));
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const unsigned char* r = data + std::size_t(row) * rowBytes;
        std::uint32_t* o = out.data() + std::size_t(topDown ? row : height - 1 - row) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            if (h.bits <= 8) {
                const int perByte = 8 / h.bits;
                const unsigned shift = unsigned(8 - h.bits * (x % perByte + 1));
                const unsigned index = (r[x / perByte] >> shift) & ((1u << h.bits) - 1);
                o[x] = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (h.bits == 24) {
                const unsigned char* b = r + 3 * x;
                o[x] = 0xFF000000u | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
            } else {
                const std::uint32_t v = h.bits == 16 ? le16(r + 2 * x) : le32(r + 4 * x);
                const std::uint32_t a = h.alpha ? alpha(v) : 255;
                anyAlpha = anyAlpha || a != 0;
                o[x] = a << 24 | red(v) << 16 | green(v) << 8 | blue(v);
            }
        }
    }
    if (guessAlpha && !anyAlpha)
        for (std::uint32_t& p : out) p |= 0xFF000000u;
    return ImageAccess::make(width, height, std::move(out));
}

}  // namespace drawkit
