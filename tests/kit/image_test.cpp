// Pictures in and out: loadImage on files the tests make (every PNG format, every BMP depth and
// row order, RLE), broken files, drawImage's blend and scaling, savePicture read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/screenshot.h"
#include "drawkit/headless.h"
#include "picture_files.h"
#include "png_read.h"

namespace dk = drawkit;
namespace hl = drawkit::headless;
namespace fs = std::filesystem;
using picfile::Bytes;

namespace {

// 0xAABBGGRR, as Image::pixel gives it.
constexpr std::uint32_t abgr(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    // Nothing is masked, so each argument has to fit in 0 to 255; a larger one would spill into
    // the channel above it.
    return a << 24 | b << 16 | g << 8 | r;
}

// The reference picture: 5 x 3, every pixel different, red and blue running different ways.
constexpr int kW = 5, kH = 3;
// These formulas hold only inside the 5 x 3 picture, where each result fits a byte: red 10 to 172,
// green 20 to 140, blue 30 to 250, alpha 55 to 255, grey 0 to 238. A larger kW or kH would push
// blue and alpha below zero and wrap them as unsigned.
unsigned red(int x, int y) { return 40 * x + 10 + y; }
unsigned green(int, int y) { return 60 * y + 20; }
unsigned blue(int x, int y) { return 250 - 30 * x - 50 * y; }
unsigned alpha(int x, int y) { return 255 - 40 * x - 20 * y; }
unsigned grey(int x, int y) { return 17 * (x + 5 * y); }
// Counts pixels row by row and wraps at n, which must not be 0. With n of 15 or more every pixel
// gets its own index, 0 to 14; with n = 4, pixel (2, 1) is 7 % 4 = 3.
unsigned index(int x, int y, unsigned n) { return unsigned(x + 5 * y) % n; }

fs::path scratch() {
    // The static makes the folder once, on first use, and every later call gets the same path. The
    // clock count in the name keeps separate runs apart.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() /
                     ("drawkit-image-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string fileOf(const std::string& name, const Bytes& bytes) {
    const std::string path = (scratch() / name).string();
    picfile::write(path, bytes);
    return path;
}

// loadImage with what it wrote to stderr.
dk::Image load(const std::string& path, std::string* err = nullptr) {
    // googletest allows one stderr capture at a time, so load must not be called while a test has
    // its own capture open.
    testing::internal::CaptureStderr();
    dk::Image image = dk::loadImage(path.c_str());
    const std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return image;
}

// A wrong size ends only this helper, before any pixel is compared; the calling test goes on with
// its next check.
void expectPixels(const dk::Image& image, const std::function<std::uint32_t(int, int)>& want) {
    ASSERT_EQ(image.width(), kW);
    ASSERT_EQ(image.height(), kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(image.pixel(x, y), want(x, y)) << std::hex << "at " << std::dec << x << ", " << y;
}

// A palette of n entries 0x00RRGGBB for BMP and the same as RGBA for checks.
std::uint32_t paletteRgb(unsigned i) { return (i * 16 + 15) << 16 | (255 - i * 16) << 8 | i * 8; }
// Must stay in step with paletteRgb and pngPalette, which build the same colours for the files. i
// may be at most 15: there red is 15 * 16 + 15 = 255 and green 255 - 240 = 15, and 16 would
// overflow red.
std::uint32_t paletteAbgr(unsigned i, unsigned a = 255) { return abgr(i * 16 + 15, 255 - i * 16, i * 8, a); }

Bytes pngPalette(unsigned n) {
    Bytes p;
    for (unsigned i = 0; i < n; ++i) p.insert(p.end(), {std::uint8_t(i * 16 + 15), std::uint8_t(255 - i * 16), std::uint8_t(i * 8)});
    return p;
}

// One picture to encode and the colour loadImage must give for each pixel. want is worked out from
// the channel formulas, never from the encoded bytes.
struct PngCase {
    const char* name;
    picfile::Png png;
    std::function<std::uint32_t(int, int)> want;
};

// The numbers after the size are PNG's colour type (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6
// RGBA) and bit depth, then whether it is interlaced. Other tests pick cases by position: 0 is
// plain rgba8 and 13 is interlaced rgba8, so new cases belong at the end.
std::vector<PngCase> pngCases() {
    using S = std::vector<unsigned>;
    auto rgba8 = [](int x, int y) { return S{red(x, y), green(x, y), blue(x, y), alpha(x, y)}; };
    auto wantRgba = [](int x, int y) { return abgr(red(x, y), green(x, y), blue(x, y), alpha(x, y)); };
    auto wantGreyLevels = [](unsigned depth) {
        return [depth](int x, int y) {
            // Stretches a level to the full 0 to 255. The maxima 1, 3 and 15 all divide 255, so
            // nothing is rounded: depth 2 gives 0, 85, 170 and 255.
            const unsigned max = (1u << depth) - 1, g = index(x, y, max + 1) * 255 / max;
            return abgr(g, g, g);
        };
    };
    auto greyLevels = [](unsigned depth) {
        return [depth](int x, int y) { return S{index(x, y, 1u << depth)}; };
    };
    // 4-bit palette, its first 6 entries given alphas by tRNS, the rest opaque.
    Bytes trns4;
    // Alphas 0, 50, 100, 150, 200 and 250, the same i * 50 that wantPalette expects. A tRNS chunk
    // may be shorter than the palette.
    for (unsigned i = 0; i < 6; ++i) trns4.push_back(std::uint8_t(i * 50));
    auto wantPalette = [](unsigned n, unsigned alphas) {
        return [n, alphas](int x, int y) {
            const unsigned i = index(x, y, n);
            return paletteAbgr(i, i < alphas ? i * 50 : 255);
        };
    };
    // The colour key in the fourth case is three 16-bit samples, high byte first, holding the
    // colour of pixel (2, 1): 91, 80, 140. As all pixels differ, exactly that one must come out
    // with alpha 0 while keeping its colour.
    return {
        {"rgba8", {kW, kH, 6, 8, false, rgba8, {}, {}}, wantRgba},
        {"rgba16 keeps the high byte",
         {kW, kH, 6, 16, false, [](int x, int y) {
              // The low bytes tell cutting from rounding: red(0, 0) is stored as 0x0AFF, which
              // must load as 10, where rounding to the nearest 8-bit value would give 11.
              return S{red(x, y) << 8 | 0xFF, green(x, y) << 8 | 0x5A, blue(x, y) << 8, alpha(x, y) << 8 | 0x80};
          }, {}, {}},
         wantRgba},
        {"rgb8", {kW, kH, 2, 8, false, [](int x, int y) { return S{red(x, y), green(x, y), blue(x, y)}; }, {}, {}},
         [](int x, int y) { return abgr(red(x, y), green(x, y), blue(x, y)); }},
        {"rgb8 with a colour key",
         {kW, kH, 2, 8, false, [](int x, int y) { return S{red(x, y), green(x, y), blue(x, y)}; }, {},
          Bytes{0, std::uint8_t(red(2, 1)), 0, std::uint8_t(green(2, 1)), 0, std::uint8_t(blue(2, 1))}},
         [](int x, int y) { return abgr(red(x, y), green(x, y), blue(x, y), x == 2 && y == 1 ? 0 : 255); }},
        {"grey1", {kW, kH, 0, 1, false, greyLevels(1), {}, {}}, wantGreyLevels(1)},
        {"grey2", {kW, kH, 0, 2, false, greyLevels(2), {}, {}}, wantGreyLevels(2)},
        {"grey4", {kW, kH, 0, 4, false, greyLevels(4), {}, {}}, wantGreyLevels(4)},
        {"grey8", {kW, kH, 0, 8, false, [](int x, int y) { return S{grey(x, y)}; }, {}, {}},
         [](int x, int y) { return abgr(grey(x, y), grey(x, y), grey(x, y)); }},
        {"grey16", {kW, kH, 0, 16, false, [](int x, int y) { return S{grey(x, y) << 8 | 0x33}; }, {}, {}},
         [](int x, int y) { return abgr(grey(x, y), grey(x, y), grey(x, y)); }},
        {"grey with alpha",
         {kW, kH, 4, 8, false, [](int x, int y) { return S{grey(x, y), alpha(x, y)}; }, {}, {}},
         [](int x, int y) { return abgr(grey(x, y), grey(x, y), grey(x, y), alpha(x, y)); }},
        {"palette4 with tRNS", {kW, kH, 3, 4, false, [](int x, int y) { return S{index(x, y, 15)}; }, pngPalette(15), trns4},
         wantPalette(15, 6)},
        {"palette2", {kW, kH, 3, 2, false, [](int x, int y) { return S{index(x, y, 4)}; }, pngPalette(4), {}},
         wantPalette(4, 0)},
        {"palette8", {kW, kH, 3, 8, false, [](int x, int y) { return S{index(x, y, 13)}; }, pngPalette(13), {}},
         wantPalette(13, 0)},
        {"interlaced rgba8", {kW, kH, 6, 8, true, rgba8, {}, {}}, wantRgba},
        {"interlaced palette2", {kW, kH, 3, 2, true, [](int x, int y) { return S{index(x, y, 4)}; }, pngPalette(4), {}},
         wantPalette(4, 0)},
        {"interlaced grey16", {kW, kH, 0, 16, true, [](int x, int y) { return S{grey(x, y) << 8 | 0x33}; }, {}, {}},
         [](int x, int y) { return abgr(grey(x, y), grey(x, y), grey(x, y)); }},
    };
}

TEST(Loading, ReadsEveryPngFormatPixelByPixel) {
    for (const PngCase& c : pngCases()) {
        // Names the case in any failure below, since every case is written under the same file
        // name.
        SCOPED_TRACE(c.name);
        std::string err;
        const dk::Image image = load(fileOf("case.png", picfile::png(c.png)), &err);
        expectPixels(image, c.want);
        EXPECT_EQ(err, "");
    }
}

// Like PngCase, for BMP. A negative height in bmp means the rows are stored from the top, and the
// pixels come either from a function or, for the RLE cases, from ready-made bytes.
struct BmpCase {
    const char* name;
    picfile::Bmp bmp;
    std::function<std::uint32_t(int, int)> want;
};

std::vector<std::uint32_t> bmpPalette(unsigned n) {
    std::vector<std::uint32_t> p;
    for (unsigned i = 0; i < n; ++i) p.push_back(paletteRgb(i));
    return p;
}

// After the size come the bits per pixel and BMP's compression number: 0 none, 1 RLE8, 2 RLE4, 3
// bit fields. The number after palette and masks is the header size: 12 for the core header, 40
// for the usual one, 124 for V5. The fuzz test below finds cases by name, so a renamed case must
// be renamed there too.
std::vector<BmpCase> bmpCases() {
    auto indexed = [](unsigned n) { return [n](int x, int y) { return index(x, y, n); }; };
    auto wantIndexed = [](unsigned n) { return [n](int x, int y) { return paletteAbgr(index(x, y, n)); }; };
    // A BMP pixel is a little-endian number with blue in its lowest byte. The top byte stays 0,
    // and the 32-bit case using this as it stands expects opaque pixels: alpha that is 0
    // throughout counts as unused.
    auto bgr = [](int x, int y) { return blue(x, y) | green(x, y) << 8 | red(x, y) << 16; };
    auto wantRgb = [](int x, int y) { return abgr(red(x, y), green(x, y), blue(x, y)); };
    auto wantRgba = [](int x, int y) { return abgr(red(x, y), green(x, y), blue(x, y), alpha(x, y)); };
    auto to5 = [](unsigned v) { return v >> 3; };
    // Widens five bits back to eight, rounding to nearest by adding half of 31 before dividing.
    // red(4, 2) = 172 keeps 21 of 31, and (21 * 255 + 15) / 31 gives 173, so the loaded value
    // differs slightly from the original.
    auto from5 = [](unsigned v) { return ((v >> 3) * 255 + 15) / 31; };
    // RLE8, stored from the bottom row: a run, an absolute run, an end of line; a delta past
    // three pixels, a run, an end of line; a run over the whole top row, the end.
    const Bytes rle8{2, 1, 0, 3, 2, 3, 0, 0, 0, 0, 0, 2, 3, 0, 2, 2, 0, 0, 5, 3, 0, 1};
    // RLE4: alternating nibbles, an end of line; an absolute run of three nibbles, a run, the
    // end before the top row.
    const Bytes rle4{5, 0x12, 0, 0, 0, 3, 0x30, 0x10, 2, 0x22, 0, 0, 0, 1};
    const std::uint32_t T = 0;  // skipped: transparent
    return {
        {"1 bit, bottom-up", {kW, kH, 1, 0, {0x0000FF, 0xFF0000}, {}, 40, indexed(2), {}},
         [](int x, int y) { return index(x, y, 2) ? abgr(255, 0, 0) : abgr(0, 0, 255); }},
        {"1 bit, top-down", {kW, -kH, 1, 0, {0x0000FF, 0xFF0000}, {}, 40, indexed(2), {}},
         [](int x, int y) { return index(x, y, 2) ? abgr(255, 0, 0) : abgr(0, 0, 255); }},
        {"4 bits", {kW, kH, 4, 0, bmpPalette(16), {}, 40, indexed(16), {}}, wantIndexed(16)},
        {"4 bits in an OS/2 core header", {kW, kH, 4, 0, bmpPalette(16), {}, 12, indexed(16), {}}, wantIndexed(16)},
        {"8 bits, top-down", {kW, -kH, 8, 0, bmpPalette(11), {}, 40, indexed(11), {}}, wantIndexed(11)},
        {"16 bits, 5-5-5",
         {kW, kH, 16, 0, {}, {}, 40, [&](int x, int y) { return to5(red(x, y)) << 10 | to5(green(x, y)) << 5 | to5(blue(x, y)); }, {}},
         [&](int x, int y) { return abgr(from5(red(x, y)), from5(green(x, y)), from5(blue(x, y))); }},
        {"24 bits, bottom-up", {kW, kH, 24, 0, {}, {}, 40, bgr, {}}, wantRgb},
        {"24 bits, top-down", {kW, -kH, 24, 0, {}, {}, 40, bgr, {}}, wantRgb},
        {"32 bits with alpha", {kW, kH, 32, 0, {}, {}, 40, [&](int x, int y) { return bgr(x, y) | alpha(x, y) << 24; }, {}},
         wantRgba},
        {"32 bits, alpha unused", {kW, kH, 32, 0, {}, {}, 40, bgr, {}}, wantRgb},
        {"32 bits, bit fields in a V5 header, alpha mask",
         {kW, -kH, 32, 3, {}, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, 124,
          [](int x, int y) { return red(x, y) | green(x, y) << 8 | blue(x, y) << 16 | alpha(x, y) << 24; }, {}},
         wantRgba},
        {"16 bits, bit fields 5-6-5",
         {kW, kH, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, 40,
          [](int x, int y) { return (red(x, y) >> 3) << 11 | (green(x, y) >> 2) << 5 | blue(x, y) >> 3; }, {}},
         [](int x, int y) {
             // Green has six bits here, hence 63 and its half, 31: 140 keeps 35, and (35 * 255 +
             // 31) / 63 gives 142.
             return abgr(((red(x, y) >> 3) * 255 + 15) / 31, ((green(x, y) >> 2) * 255 + 31) / 63,
                         ((blue(x, y) >> 3) * 255 + 15) / 31);
         }},
        {"RLE8", {kW, kH, 8, 1, bmpPalette(4), {}, 40, nullptr, rle8},
         [=](int x, int y) {
             // Rows are listed from the top, though the stream starts at the bottom. 9 marks a
             // pixel the delta jumped over; the palette has only entries 0 to 3, so it can't clash
             // with a real index.
             const std::uint32_t rows[3][5] = {{3, 3, 3, 3, 3}, {9, 9, 9, 2, 2}, {1, 1, 2, 3, 0}};
             const std::uint32_t i = rows[y][x];
             return i == 9 ? T : paletteAbgr(i);
         }},
        {"RLE4", {kW, kH, 4, 2, bmpPalette(4), {}, 40, nullptr, rle4},
         [=](int x, int y) {
             // The bottom row is the byte 0x12 repeated over five pixels: 1, 2, 1, 2, 1. The
             // middle row takes 3, 0, 1 from 0x30 0x10, whose last nibble is filler, then two 2s.
             // The top row is never written, so it is all skipped.
             const std::uint32_t rows[3][5] = {{9, 9, 9, 9, 9}, {3, 0, 1, 2, 2}, {1, 2, 1, 2, 1}};
             const std::uint32_t i = rows[y][x];
             return i == 9 ? T : paletteAbgr(i);
         }},
    };
}

TEST(Loading, ReadsEveryBmpDepthAndRowOrderPixelByPixel) {
    for (const BmpCase& c : bmpCases()) {
        SCOPED_TRACE(c.name);
        std::string err;
        const dk::Image image = load(fileOf("case.bmp", picfile::bmp(c.bmp)), &err);
        expectPixels(image, c.want);
        EXPECT_EQ(err, "");
    }
}

Bytes goodPng() { return picfile::png(pngCases()[0].png); }

// A PNG whose header says width x height, with a few bytes of image data.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    // The eight signature bytes every PNG starts with.
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    picfile::put32(header, width);
    picfile::put32(header, height);
    // Depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    picfile::chunk(file, "IHDR", header);
    // 64 bytes are enough for a 5 x 3 picture, which needs 3 rows of 1 filter byte and 20 pixel
    // bytes, 63 in all. For the huge sizes the tests claim they fall far short.
    picfile::chunk(file, "IDAT", picfile::zlibStored(Bytes(64, 0)));
    picfile::chunk(file, "IEND", {});
    return file;
}

TEST(Loading, BrokenFilesGiveAnEmptyImageAndOneLineNamingTheFileAndTheReason) {
    Bytes truncated = goodPng();
    truncated.resize(truncated.size() / 2);
    Bytes badCrc = goodPng();
    // The stored checksum is left alone, so the mismatch has to be noticed and the chunk named.
    badCrc[60] ^= 0x01;  // inside the image data
    Bytes badZlib = pngClaiming(kW, kH);  // valid checksums around a stream that is no deflate
    // Skips the signature (8), the whole IHDR chunk (25) and the length and type of IDAT (8) to
    // reach the first byte of the zlib stream. Its low four bits name the method, and 2 is not
    // deflate's 8.
    badZlib[8 + 25 + 8] = 0x12;
    {
        // A chunk's checksum covers its type and data but not its length. The data is 75 bytes: 64
        // of content, 5 of stored-block header, and 6 for the zlib header and trailing checksum.
        // Without this new value, stored high byte first, the file would fail as a bad checksum
        // and never reach the zlib check.
        const std::uint32_t crc = picfile::crc32(badZlib.data() + 8 + 25 + 4, 4 + 5 + 64 + 6);
        const std::size_t at = 8 + 25 + 8 + 5 + 64 + 6;
        badZlib[at] = std::uint8_t(crc >> 24), badZlib[at + 1] = std::uint8_t(crc >> 16);
        badZlib[at + 2] = std::uint8_t(crc >> 8), badZlib[at + 3] = std::uint8_t(crc);
    }
    // Both sides are within the 16384 limit, so the refusal must come from comparing the 768
    // million bytes the pixels need with the 100 that are there.
    picfile::Bmp hugeBmp{16000, 16000, 24, 0, {}, {}, 40, nullptr, Bytes(100, 0)};
    picfile::Bmp shortBmp{kW, kH, 24, 0, {}, {}, 40, [](int, int) { return 0u; }, {}};
    Bytes cutBmp = picfile::bmp(shortBmp);
    // A row is 15 bytes padded to 16, so losing three bytes takes more than the last row's single
    // padding byte and cuts into a real pixel.
    cutBmp.resize(cutBmp.size() - 3);
    picfile::Bmp endless{kW, kH, 8, 1, bmpPalette(4), {}, 40, nullptr, Bytes{2, 1, 0, 0, 5, 2}};  // no end code
    // A folder with a picture's name, so the path exists but can't be read as a file.
    fs::create_directories(scratch() / "folder.png");
    // Each reason is only a part of the expected message. 16385 is one more than the longest side
    // allowed.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(scratch() / "missing.png").string(), "no such file"},
        {(scratch() / "folder.png").string(), "a folder"},
        {fileOf("empty.png", {}), "not a PNG or BMP"},
        {fileOf("text.bmp", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}), "not a PNG or BMP"},
        {fileOf("truncated.png", truncated), "ends early"},
        {fileOf("crc.png", badCrc), "wrong checksum in chunk IDAT"},
        {fileOf("zlib.png", badZlib), "damaged PNG data"},
        {fileOf("huge.png", pngClaiming(16000, 16000)), "cannot hold the pixels"},
        {fileOf("wide.png", pngClaiming(16385, 1)), "over 16384"},
        {fileOf("zero.png", pngClaiming(0, 7)), "empty"},
        {fileOf("huge.bmp", picfile::bmp(hugeBmp)), "cannot hold the 16000 x 16000 pixels"},
        {fileOf("cut.bmp", cutBmp), "cannot hold the 5 x 3 pixels"},
        {fileOf("endless.bmp", picfile::bmp(endless)), "ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string err;
        const dk::Image image = load(c.path, &err);
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
        EXPECT_TRUE(image.empty());
        // Position 0 means the message begins with this text; the reason may stand anywhere after
        // it.
        EXPECT_EQ(err.find("drawkit: cannot load " + c.path + ": "), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Every prefix of a good file and many single-byte changes: an image of the right size or an
// empty one, never a crash or a read out of bounds (the sanitizer builds run this too).
TEST(Loading, AnyBytesGiveAPictureOrAReason) {
    auto bmpNamed = [](const std::string& name) {
        for (const BmpCase& c : bmpCases())
            if (c.name == name) return picfile::bmp(c.bmp);
        // Reports a name that matches no case, so a renamed case shows up as a failure here.
        ADD_FAILURE() << "no BMP case " << name;
        return Bytes{};
    };
    // PNG case 13 is the interlaced rgba8 one, which takes the decoder through its interlacing
    // passes.
    const Bytes files[] = {goodPng(), picfile::png(pngCases()[13].png), bmpNamed("4 bits"),
                           bmpNamed("4 bits in an OS/2 core header"), bmpNamed("RLE8"), bmpNamed("RLE4"),
                           bmpNamed("32 bits, bit fields in a V5 header, alpha mask")};
    // The fixed seed gives the same changes on every run, so a failure can be repeated.
    std::mt19937 random(28);
    for (const Bytes& good : files) {
        // Starts at 0 bytes and stops one short of the whole file.
        for (std::size_t n = 0; n < good.size(); ++n) {
            std::string error;
            // Decodes straight from memory, so the thousands of tries need no files.
            const dk::Image image = dk::decodeImage(good.data(), n, error);
            // Exactly one of the two must be empty: a picture without a message, or a message
            // without a picture.
            EXPECT_TRUE(image.empty() != error.empty()) << n;
        }
        for (int round = 0; round < 2000; ++round) {
            Bytes bytes = good;
            bytes[random() % bytes.size()] = std::uint8_t(random());
            std::string error;
            const dk::Image image = dk::decodeImage(bytes.data(), bytes.size(), error);
            EXPECT_TRUE(image.empty() != error.empty());
            if (!image.empty()) {
                // The changed byte may lie in the header, so the size can legitimately differ from
                // the original; only the limit is certain.
                EXPECT_LE(image.width(), 16384);
                EXPECT_LE(image.height(), 16384);
            }
        }
    }
}

TEST(Image, MovesOwnershipAndLeavesTheSourceEmpty) {
    dk::Image a = load(fileOf("move.png", goodPng()));
    dk::Image b(std::move(a));
    // Reading the moved-from image is intended: it must act as an empty image, whose pixels all
    // read 0.
    EXPECT_EQ(a.width(), 0);
    EXPECT_EQ(a.pixel(0, 0), 0u);
    EXPECT_EQ(b.width(), kW);
    dk::Image c;
    c = std::move(b);
    EXPECT_EQ(b.height(), 0);
    EXPECT_EQ(c.pixel(4, 2), abgr(red(4, 2), green(4, 2), blue(4, 2), alpha(4, 2)));
    // x = 5 and y = -1 lie just outside the picture, where pixel must give 0 and not touch memory.
    EXPECT_EQ(c.pixel(5, 0), 0u);
    EXPECT_EQ(c.pixel(0, -1), 0u);
}

// --- drawImage ---------------------------------------------------------------------------

constexpr dk::Colour kCanvas = 0x326496;  // r 0x96, g 0x64, b 0x32

// The drawing code of the current test. The functions given to hl::run here take no arguments and
// capture nothing, so they reach the test's lambda through this variable; set it before each run.
std::function<void()> body;
// Gives every test a fresh 20 x 12 canvas filled with kCanvas before its own drawing. The fill
// colour is still kCanvas when body starts.
int program() {
    dk::createWindow(20, 12);
    dk::setFill(kCanvas);
    dk::clear();
    body();
    return 0;
}
// The canvas can still be read with hl::pixel after this returns, which most checks rely on.
void run(std::function<void()> f) {
    body = std::move(f);
    hl::run(program);
}

// A 3 x 2 picture: opaque red, opaque blue, transparent white; half-covering green, a blend whose
// rounding shows, opaque black.
dk::Image sample() {
    const std::uint32_t px[2][3] = {{abgr(255, 0, 0), abgr(0, 0, 255), abgr(255, 255, 255, 0)},
                                    {abgr(0, 255, 0, 128), abgr(200, 10, 90, 100), abgr(0, 0, 0)}};
    picfile::Png p{3, 2, 6, 8, false, [&](int x, int y) {
                       // Takes the pixel apart from the low byte up, giving the encoder red,
                       // green, blue, alpha.
                       const std::uint32_t v = px[y][x];
                       return std::vector<unsigned>{v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24};
                   }, {}, {}};
    return load(fileOf("sample.png", picfile::png(p)));
}

// What sample() pixel (i, j) leaves on kCanvas: colour channel c = (p * a + canvas * (255 - a)) / 255
// rounded to nearest.
dk::Colour onCanvas(int i, int j) {
    // Opaque pixels keep their colour and the transparent white one leaves the canvas.
    // Half-covering green gives red 150 * 127 / 255 = 74.7, so 75; green 177.8, so 178; blue 24.9,
    // so 25. All the blended channels round up, so a blend that cut off the fraction would fail on
    // each.
    const dk::Colour want[2][3] = {{0x0000FF, 0xFF0000, kCanvas},
                                   {dk::rgb(75, 178, 25), dk::rgb(170, 65, 66), 0}};
    return want[j][i];
}

TEST(DrawImage, AtItsSizeBlendsByAlpha) {
    const dk::Image image = sample();
    ASSERT_EQ(image.width(), 3);
    // (0x96 * 155 + 200 * 100) / 255 = 169.6: the blend rounds to 170, not down to 169.
    ASSERT_EQ(onCanvas(1, 1) & 0xFF, 170u);
    // Fractional positions go down to whole pixels, so the picture's corner lands on (4, 7).
    run([&] { dk::drawImage(image, 4.9, 7.2); });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 4 && x < 7 && y >= 7 && y < 9;
            EXPECT_EQ(hl::pixel(x, y), in ? onCanvas(x - 4, y - 7) : kCanvas) << x << ", " << y;
        }
}

// Every alpha, over a canvas of other channels: each channel is (p * a + c * (255 - a)) / 255
// rounded to nearest, worked out here in floating point.
TEST(DrawImage, EveryAlphaBlendsEachChannelRoundedToNearest) {
    const unsigned pr = 250, pg = 3, pb = 128;  // the picture's colour
    // One row of 256 pixels in which pixel x has alpha x, so a single draw covers every alpha.
    picfile::Png p{256, 1, 6, 8, false, [&](int x, int) { return std::vector<unsigned>{pr, pg, pb, unsigned(x)}; }, {}, {}};
    const dk::Image image = load(fileOf("alphas.png", picfile::png(p)));
    ASSERT_EQ(image.width(), 256);
    std::vector<dk::Colour> blended;
    // Runs under its own 256 x 1 window instead of program's, so it has to paint the background
    // itself. The pixels are collected during the run, in order of alpha.
    body = [&] {
        dk::setFill(kCanvas);
        dk::clear();
        dk::drawImage(image, 0, 0);
        for (int x = 0; x < 256; ++x) blended.push_back(hl::pixel(x, 0));
    };
    hl::run([] {
        dk::createWindow(256, 1);
        body();
        return 0;
    });
    const unsigned cr = kCanvas & 0xFF, cg = kCanvas >> 8 & 0xFF, cb = kCanvas >> 16;
    auto mix = [](unsigned picture, unsigned canvas, unsigned a) {
        // Adding 0.5 and flooring rounds to nearest. An exact half can't occur, because a whole
        // number divided by 255 never ends in .5. For green at alpha 128: (3 * 128 + 100 * 127) /
        // 255 = 51.3, so 51.
        return unsigned(std::floor((double(picture) * a + double(canvas) * (255 - a)) / 255 + 0.5));
    };
    for (unsigned a = 0; a < 256; ++a)
        EXPECT_EQ(blended[a], dk::rgb(mix(pr, cr, a), mix(pg, cg, a), mix(pb, cb, a))) << "alpha " << a;
}

TEST(DrawImage, ScaledEachCanvasPixelTakesThePicturePixelUnderItsCentre) {
    const dk::Image image = sample();
    // Box pixel i shows picture column floor((i + 0.5) * 3 / width). In a box 7 wide, i = 1 gives
    // 0.64, column 0, and i = 2 gives 1.07, column 1. Shrunk to 2, the centres fall at 0.75 and
    // 2.25, so column 1 is skipped. A negative size runs the box back from x or y and flips the
    // picture: x = 9 with width -6 covers columns 3 to 8.
    const struct {
        const char* name;
        double x, y, w, h;
        int left, top;
        std::vector<int> columns, rows;  // the picture column and row each box pixel shows
    } cases[] = {
        {"7 x 3", 2, 1, 7, 3, 2, 1, {0, 0, 1, 1, 1, 2, 2}, {0, 1, 1}},
        {"shrunk to 2 x 1", 10, 10, 2, 1, 10, 10, {0, 2}, {1}},
        {"mirrored across", 9, 2, -6, 4, 3, 2, {2, 2, 1, 1, 0, 0}, {0, 0, 1, 1}},
        {"mirrored up and down", 0, 4, 3, -4, 0, 0, {0, 1, 2}, {1, 1, 0, 0}},
        {"past the left and top edges", -4, -2, 9, 4, -4, -2, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&] { dk::drawImage(image, c.x, c.y, c.w, c.h); });
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                // Counted from the box's corner even when that is off the canvas. With left = -4,
                // canvas column 0 is box pixel 4 and shows picture column 1, so clipping must not
                // restart the scaling.
                const int i = x - c.left, j = y - c.top;
                const bool in = i >= 0 && j >= 0 && i < int(c.columns.size()) && j < int(c.rows.size());
                EXPECT_EQ(hl::pixel(x, y), in ? onCanvas(c.columns[std::size_t(i)], c.rows[std::size_t(j)]) : kCanvas)
                    << x << ", " << y;
            }
    }
}

TEST(DrawImage, EmptyImagesEmptyBoxesAndFarAwayBoxesLeaveTheCanvas) {
    const dk::Image image = sample();
    const dk::Image none;
    // The huge numbers lie far outside the range of int, so they have to be clipped before any
    // conversion. The box from -1e12, 2e12 wide, spans the canvas across but lies far above it;
    // the last one runs from 0 to the right and ends at row 0 from above. Column 20 is the first
    // past the right edge.
    run([&] {
        dk::drawImage(none, 0, 0);
        dk::drawImage(none, 0, 0, 20, 12);
        dk::drawImage(image, 5, 5, 0, 4);
        dk::drawImage(image, 5, 5, 4, 0.5);
        dk::drawImage(image, 1e12, 3);
        dk::drawImage(image, -1e12, -1e12, 2e12, 1);
        dk::drawImage(image, 20, 0, 5, 5);
        dk::drawImage(image, 1e300, -1e300, -1e300, 1e300);
    });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(hl::pixel(x, y), kCanvas) << x << ", " << y;
}

TEST(DrawImage, FailedLoadsChangeNothingOnTheCanvas) {
    run([&] {
        dk::setFill(0x0000FF);
        dk::rectangle(2, 3, 9, 5);
        // Keeps the expected load messages out of the test output. load is not used because it
        // can't pass a null path.
        testing::internal::CaptureStderr();
        dk::drawImage(dk::loadImage((scratch() / "nothing-here.bmp").string().c_str()), 0, 0);
        dk::drawImage(dk::loadImage(nullptr), 0, 0, 20, 12);
        testing::internal::GetCapturedStderr();
    });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool box = x >= 2 && x < 9 && y >= 3 && y < 5;
            // The rectangle leaves out its right and bottom ends, so it covers columns 2 to 8 and
            // rows 3 and 4. With only two rows, each of its pixels is on the outline and must be
            // white.
            EXPECT_EQ(hl::pixel(x, y), box ? (x == 2 || x == 8 || y == 3 || y == 4 ? 0xFFFFFFu : 0x0000FFu) : kCanvas)
                << x << ", " << y;
        }
}

TEST(DrawImage, NamesItsArgumentsInTheCallLog) {
    const dk::Image image = sample();
    std::vector<hl::Call> calls;
    body = [&] {
        dk::drawImage(image, 1, 2);
        dk::drawImage(image, 3, 4, -5, 6);
    };
    hl::Config config;
    config.onCall = [&](const hl::Call& c) {
        // program's own window, fill and clear calls reach the callback too, so only drawImage is
        // kept.
        if (c.op == dk::Op::drawImage) calls.push_back(c);
    };
    hl::run(program, config);
    ASSERT_EQ(calls.size(), 2u);
    // Without a size in the call, the log gives the picture's own 3 x 2. A negative width is
    // logged as passed, not turned into a normal box.
    EXPECT_EQ(std::vector<double>(calls[0].a, calls[0].a + 4), (std::vector<double>{1, 2, 3, 2}));
    EXPECT_EQ(std::vector<double>(calls[1].a, calls[1].a + 4), (std::vector<double>{3, 4, -5, 6}));
}

// --- savePicture -------------------------------------------------------------------------

TEST(SavePicture, ReadsBackEqualToTheCanvas) {
    const std::string path = (scratch() / "saved.png").string();
    std::vector<dk::Colour> canvas;
    bool saved = false;
    run([&] {
        dk::setFill(0x0000FF);
        dk::setOutline(0xFF0000, 1);
        dk::rectangle(1, 2, 8, 6);
        dk::drawImage(sample(), 11, 3, 6, 4);
        std::printf("console text");  // never in the saved picture
        // Nothing is drawn between saving and reading the pixels, so both see the same canvas.
        saved = dk::savePicture(path.c_str());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) canvas.push_back(hl::pixel(x, y));
    });
    ASSERT_TRUE(saved);
    // The file is read twice, by the tests' own reader and by loadImage, so a mistake shared by
    // savePicture and loadImage can't hide itself.
    const pngtest::Image back = pngtest::read(path);
    ASSERT_EQ(back.width, 20);
    ASSERT_EQ(back.height, 12);
    const dk::Image ours = load(path);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            const dk::Colour c = canvas[std::size_t(y) * 20 + x];
            // Swaps red and blue, since a Colour has red in its low byte and the reader gives
            // 0xRRGGBB: 0x326496 becomes 0x966432.
            const std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | c >> 16;
            EXPECT_EQ(back.at(x, y), rgb) << x << ", " << y;
            // Image::pixel has the same channel order as Colour, so only the alpha is added: the
            // saved picture must be opaque.
            EXPECT_EQ(ours.pixel(x, y), c | 0xFF000000u) << x << ", " << y;
        }
}

TEST(SavePicture, AnUnwritablePlaceGivesFalseAndTheReason) {
    const std::string path = (scratch() / "no-such-folder" / "x.png").string();
    // Starts as true so that the false checked below can only come from savePicture.
    bool saved = true;
    std::string err;
    run([&] {
        testing::internal::CaptureStderr();
        saved = dk::savePicture(path.c_str());
        err = testing::internal::GetCapturedStderr();
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(err.find("drawkit: cannot write " + path + ": "), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(path));
}

// --- F12's file name ---------------------------------------------------------------------

TEST(ScreenshotName, IsTheProgramsFileNameWithoutExtensionAndTheTimeNumberedWhenTaken) {
    // Both kinds of slash separate folders, only the last extension goes, a leading dot does not
    // start an extension, and an empty path falls back to drawkit.
    const struct {
        std::string path, program;
    } cases[] = {
        {"/usr/games/driftpad", "driftpad"},
        {"C:\\Games\\drawkit games\\quadbounce.exe", "quadbounce"},
        {"/driftpad.html", "driftpad"},
        {"/home/me/my.paint.v2", "my.paint"},
        {"/home/me/.hidden", ".hidden"},
        {"", "drawkit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The callback says whether a name is in use; answering no to all of them must give a name
        // without a number.
        const std::string name = dk::screenshotName(c.path, 1767225600, [](const std::string&) { return false; });
        EXPECT_TRUE(std::regex_match(name, std::regex(c.program + "-\\d{8}-\\d{6}\\.png"))) << name;
    }
    std::set<std::string> taken;
    // The time stays the same, so each round collides with the names already in the set and has to
    // move on to the next number.
    for (int i = 0; i < 3; ++i)
        taken.insert(dk::screenshotName("/x/paint", 1767225600, [&](const std::string& n) { return taken.count(n) > 0; }));
    ASSERT_EQ(taken.size(), 3u);
    // The unnumbered name is the shortest. It is not the first in the set, because '-' sorts
    // before '.', which puts the numbered names ahead of it.
    const std::string first = *std::min_element(taken.begin(), taken.end(), [](const std::string& a, const std::string& b) {
        return a.size() < b.size();
    });
    // Takes off the four characters of .png. Numbering starts at 2, so the first file counts as
    // number one.
    const std::string base = first.substr(0, first.size() - 4);
    EXPECT_EQ(taken, (std::set<std::string>{first, base + "-2.png", base + "-3.png"}));
}

}  // namespace
