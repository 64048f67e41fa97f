// Small PNG and BMP files made byte by byte for the picture tests: any colour type, depth and
// interlace of PNG, any depth and row order of BMP, and RLE codes as given.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace picfile {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, the order PNG uses for lengths, sizes and checksums: 0x01020304
// goes out as 01 02 03 04.
inline void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
// Least significant byte first, for BMP fields and the lengths of stored deflate blocks. Bits
// above the low 16 are dropped.
inline void le16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void le32(Bytes& out, std::uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

// The CRC that ends a PNG chunk, worked out bit by bit with the reflected polynomial. The register
// starts with all bits set and is inverted at the end; a reader that checks CRCs rejects the chunk
// without either step.
inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// The length counts the data alone, but the CRC covers the type and the data, so start is taken
// after the length is written. It is an index because the inserts may move the buffer. The type
// must have at least four characters.
inline void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
inline Bytes zlibStored(const Bytes& raw) {
    // Read as one big-endian number, the two header bytes must be a multiple of 31: 0x7801 is
    // 30721, or 31 * 991.
    Bytes z{0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets a final block of length 0. 70000
    // bytes become blocks of 65535 and 4465, as the length field has 16 bits.
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        le16(z, std::uint32_t(n));
        // The length is repeated with its bits inverted, which a reader compares with the first
        // copy.
        le16(z, std::uint32_t(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the raw bytes, without the block headers, stored big-endian unlike the block
    // lengths. A single byte 1 gives a = 2 and b = 2, so 0x00020002.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

// What png() writes, with no check that type, depth and palette go together, so a test can
// describe an invalid file too. Unless the image is empty, samples must be set.
struct Png {
    int width = 0, height = 0;
    int colourType = 6, depth = 8;
    bool interlaced = false;
    // The samples of pixel (x, y), one per channel, at the file's depth.
    std::function<std::vector<unsigned>(int x, int y)> samples;
    Bytes palette, transparency;  // PLTE and tRNS, when not empty
};

inline int channelsOf(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// Rows of a (sub)image with filter 0: samples packed from the high bit, 16 bits big-endian.
inline void appendRows(Bytes& raw, const Png& p, int x0, int dx, int y0, int dy) {
    // The number of columns x0, x0 + dx, ... inside the image, rounded up: width 5 with x0 = 4 and
    // dx = 8 gives 1, width 4 gives 0.
    const int w = p.width > x0 ? (p.width - x0 + dx - 1) / dx : 0;
    const int h = p.height > y0 ? (p.height - y0 + dy - 1) / dy : 0;
    // An empty pass adds nothing, not even filter bytes.
    if (w == 0 || h == 0) return;
    for (int j = 0; j < h; ++j) {
        raw.push_back(0);
        unsigned acc = 0;
        int bits = 0;
        for (int i = 0; i < w; ++i)
            for (const unsigned s : p.samples(x0 + i * dx, y0 + j * dy)) {
                if (p.depth == 16) {
                    raw.push_back(std::uint8_t(s >> 8));
                    raw.push_back(std::uint8_t(s));
                } else {
                    // A sample must fit in the depth, or its extra bits would run into the one
                    // before. Depths 1, 2, 4 and 8 divide 8, so the count reaches 8 exactly.
                    acc = acc << p.depth | s;
                    bits += p.depth;
                    if (bits == 8) raw.push_back(std::uint8_t(acc)), acc = 0, bits = 0;
                }
            }
        // Each row ends on a whole byte, its last bits moved to the top: one-bit samples 1, 0, 1
        // give 0xA0.
        if (bits) raw.push_back(std::uint8_t(acc << (8 - bits)));
    }
}

inline Bytes png(const Png& p) {
    Bytes raw;
    if (p.interlaced) {
        // The seven Adam7 passes, each as first column, column step, first row, row step.
        const int passes[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                  {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
        for (const auto& s : passes) appendRows(raw, p, s[0], s[1], s[2], s[3]);
    } else {
        appendRows(raw, p, 0, 1, 0, 1);
    }
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, std::uint32_t(p.width));
    put32(header, std::uint32_t(p.height));
    header.insert(header.end(), {std::uint8_t(p.depth), std::uint8_t(p.colourType), 0, 0, std::uint8_t(p.interlaced)});
    chunk(file, "IHDR", header);
    // The order matters: PLTE comes before tRNS, and both before IDAT.
    if (!p.palette.empty()) chunk(file, "PLTE", p.palette);
    if (!p.transparency.empty()) chunk(file, "tRNS", p.transparency);
    chunk(file, "IDAT", zlibStored(raw));
    chunk(file, "IEND", {});
    return file;
}

struct Bmp {
    int width = 0, height = 0;  // height < 0: rows top-down
    int bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint32_t> masks;    // red, green, blue (and alpha) for bit fields
    int headerSize = 40;
    // The value of pixel (x, y) from the top (an index, or the pixel's bits).
    std::function<std::uint32_t(int x, int y)> value;
    Bytes rle;  // the pixel data as given, for RLE
};

inline Bytes bmp(const Bmp& b) {
    Bytes pixels;
    // Given RLE data goes in untouched; value is not called, and width and height only reach the
    // header.
    if (!b.rle.empty()) {
        pixels = b.rle;
    } else {
        const int rows = b.height < 0 ? -b.height : b.height;
        // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, stored
        // as 16.
        const std::size_t rowBytes = (std::size_t(b.width) * b.bits + 31) / 32 * 4;
        for (int r = 0; r < rows; ++r) {
            // A positive height stores the bottom row first, while value still counts y from the
            // top.
            const int y = b.height < 0 ? r : rows - 1 - r;
            Bytes row;
            unsigned acc = 0;
            int bits = 0;
            for (int x = 0; x < b.width; ++x) {
                const std::uint32_t v = b.value(x, y);
                if (b.bits < 8) {
                    acc = acc << b.bits | v;
                    bits += b.bits;
                    if (bits == 8) row.push_back(std::uint8_t(acc)), acc = 0, bits = 0;
                } else {
                    // Low byte first, so a 24-bit 0xRRGGBB is stored as blue, green, red.
                    for (int k = 0; k < b.bits / 8; ++k) row.push_back(std::uint8_t(v >> (8 * k)));
                }
            }
            if (bits) row.push_back(std::uint8_t(acc << (8 - bits)));
            row.resize(rowBytes, 0);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    Bytes info, table;
    if (b.headerSize == 12) {  // the OS/2 core header: 16-bit sizes, 3-byte palette entries
        le32(info, 12);
        le16(info, std::uint32_t(b.width));
        le16(info, std::uint32_t(b.height));
        le16(info, 1);
        le16(info, std::uint32_t(b.bits));
        for (const std::uint32_t c : b.palette) table.insert(table.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
    }
    if (b.headerSize != 12) {
    le32(info, std::uint32_t(b.headerSize));
    le32(info, std::uint32_t(b.width));
    // A negative height keeps its two's complement bits, which tell a reader that the rows run
    // top-down.
    le32(info, std::uint32_t(b.height));
    le16(info, 1);
    le16(info, std::uint32_t(b.bits));
    le32(info, b.compression);
    le32(info, std::uint32_t(pixels.size()));
    le32(info, 2835);
    le32(info, 2835);
    le32(info, std::uint32_t(b.palette.size()));
    le32(info, 0);
    for (const std::uint32_t m : b.masks) le32(info, m);  // in a longer header, or after a 40-byte one
    // Pads a longer header with zeros but never cuts: three masks after a 40-byte header make 52
    // bytes, which stay.
    info.resize(std::max<std::size_t>(info.size(), std::size_t(b.headerSize)), 0);
    for (const std::uint32_t c : b.palette) le32(table, c);
    }
    Bytes file{'B', 'M'};
    // The file header is 14 bytes; with a 40-byte header and two palette entries the pixels start
    // at 14 + 40 + 8 = 62.
    const std::uint32_t offset = std::uint32_t(14 + info.size() + table.size());
    le32(file, std::uint32_t(offset + pixels.size()));
    le32(file, 0);
    le32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Binary mode keeps a byte 0x0A from being expanded on Windows. The temporary stream closes at the
// end of the statement, so the file can be read back right after the call.
inline void write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace picfile
