// Pictures in: the Image type, the PNG check before stb_image decodes, and loadImage(), which
// reads a file whole and hands its bytes to the decoder that its first bytes name.
#include "core/image.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/bmp.h"
#include "core/file.h"
#include "core/kit.h"
#include "core/report.h"
#include "core/stb.h"

namespace drawkit {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate's best: 258 bytes from a length code and a distance code of one bit each.
constexpr std::uint64_t kDeflateRatio = 1032;

// PNG stores its integers high byte first. Each byte is widened before its shift, so a top byte of
// 0x80 or more cannot run into an int's sign bit.
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The CRC-32 that PNG chunks carry, one table lookup per byte. The table is built on the first
// call and shared by later ones.
std::uint32_t crc32(const unsigned char* data, std::size_t size) {
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Each of the eight steps shifts out one low bit and folds in the polynomial if that
            // bit was 1. For n = 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Channels of a PNG colour type with a valid bit depth; 0 for any other pair.
int pngChannels(int colourType, int depth) {
    const bool byteDepth = depth == 8 || depth == 16;
    const bool anyDepth = byteDepth || depth == 1 || depth == 2 || depth == 4;
    switch (colourType) {
        case 0: return anyDepth ? 1 : 0;
        case 2: return byteDepth ? 3 : 0;
        // A palette picture stores one index per pixel, and PNG allows no 16-bit indexes.
        case 3: return anyDepth && depth != 16 ? 1 : 0;
        case 4: return byteDepth ? 2 : 0;
        case 6: return byteDepth ? 4 : 0;
        default: return 0;
    }
}

bool isPng(const unsigned char* data, std::size_t size) {
    // The size test must come first: it keeps memcmp from reading past a shorter buffer.
    return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

std::string sizeReason(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return "it is empty (0 pixels on a side)";
    // Compared unsigned, so a side of 2^31 or more counts as too large instead of turning
    // negative.
    if (width > std::uint32_t(kMaxImageSide) || height > std::uint32_t(kMaxImageSide))
        return std::to_string(width) + " x " + std::to_string(height) + " pixels, over " +
               std::to_string(kMaxImageSide) + " on a side";
    return "";
}

// Relies on decodeImage having refused sizes that do not fit stb's int, and on checkPng for sides
// of 1 to 16384, which bound the allocation below to 2^28 pixels.
Image decodePng(const unsigned char* data, std::size_t size, std::string& error) {
    error = checkPng(data, size);
    if (!error.empty()) return {};
    int width = 0, height = 0;
    const char* reason = "";
    // The owner frees stb's buffer on each way out, including a throw while argb is allocated.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> rgba(
        stb::decodePng(data, int(size), width, height, reason), stb::freeDecoded);
    if (!rgba) {
        error = std::string("damaged PNG data (") + reason + ")";
        return {};
    }
    std::vector<std::uint32_t> argb(std::size_t(width) * std::size_t(height));
    const unsigned char* p = rgba.get();
    for (std::uint32_t& px : argb) {
        // Bytes R, G, B, A become 0xAARRGGBB: 10 20 30 FF (hex) gives 0xFF102030.
        px = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        p += 4;
    }
    return ImageAccess::make(width, height, std::move(argb));
}

}  // namespace

Image::Image(Image&& other) noexcept
    : width_(other.width_), height_(other.height_), argb_(std::move(other.argb_)) {
    // A moved-from picture must become empty in its sides too, or pixel() would index a vector
    // that no longer holds the pixels.
    other.width_ = other.height_ = 0;
    other.argb_.clear();
}

Image& Image::operator=(Image&& other) noexcept {
    // Without this test, assigning a picture to itself would wipe it.
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        argb_ = std::move(other.argb_);
        other.width_ = other.height_ = 0;
        other.argb_.clear();
    }
    return *this;
}

std::uint32_t Image::pixel(int x, int y) const {
    // Outside the picture reads as 0. An empty picture has no sides, so every position stops here
    // before argb_ is indexed.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint32_t p = argb_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    return (p & 0xFF00FF00u) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;  // ARGB to ABGR
}

Image ImageAccess::make(int width, int height, std::vector<std::uint32_t> argb) {
    Image image;
    // Keeps the rule pixel() depends on: argb_ holds exactly width_ x height_ pixels, or the
    // picture is empty. The signs are tested before the casts, which would turn a negative side
    // into a huge one.
    if (width <= 0 || height <= 0 || argb.size() != std::size_t(width) * std::size_t(height)) return image;
    image.width_ = width;
    image.height_ = height;
    image.argb_ = std::move(argb);
    return image;
}

// Walks the chunks from the signature to IEND without inflating anything. Chunks of other types
// need only a good checksum, and bytes after IEND are not looked at.
std::string checkPng(const unsigned char* data, std::size_t size) {
    if (!isPng(data, size)) return "not a PNG file";
    std::size_t at = sizeof kPngSignature;
    std::uint64_t idat = 0, rawBits = 0;
    bool header = false;
    while (true) {
        // Length, type and checksum take 4 bytes each. The subtraction cannot wrap: at starts
        // within size, and each step forward has been checked against what is left.
        if (size - at < 12) return "the file ends early (truncated)";
        const std::uint32_t length = be32(data + at);
        const unsigned char* type = data + at + 4;
        // This limit also keeps length + 4 below from wrapping in 32 bits.
        if (length > 0x7FFFFFFFu) return "a chunk longer than PNG allows";
        if (size - at - 12 < length) return "the file ends early (truncated)";
        const unsigned char* body = type + 4;
        // The checksum covers the type and body but not the length.
        if (crc32(type, length + 4) != be32(body + length))
            return std::string("a wrong checksum in chunk ") + std::string(reinterpret_cast<const char*>(type), 4);
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        // Equal flags mean a fault either way: both true is a repeated IHDR, both false is another
        // chunk before the first IHDR.
        if (header == isHeader) return header ? "a second header chunk" : "no header chunk first";
        if (isHeader) {
            if (length != 13) return "a header chunk of the wrong size";
            const std::uint32_t width = be32(body), height = be32(body + 4);
            const std::string tooBig = sizeReason(width, height);
            if (!tooBig.empty()) return tooBig;
            const int depth = body[8], colourType = body[9];
            const int channels = pngChannels(colourType, depth);
            if (!channels) return "an unknown PNG format (colour type " + std::to_string(colourType) + ", " +
                                  std::to_string(depth) + " bits)";
            if (body[10] != 0 || body[11] != 0 || body[12] > 1)
                return "an unknown PNG compression, filter or interlace";
            // Widened to 64 bits first: 16384 x 16384 pixels of 4 channels at 16 bits make 2^34
            // bits.
            rawBits = std::uint64_t(width) * height * std::uint64_t(channels) * std::uint64_t(depth);
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + std::size_t(length);
    }
    if (idat == 0) return "no image data";
    // Refuses a tiny file that claims a huge picture before memory is taken for it. 1000 x 1000
    // RGBA at 8 bits is 4000000 bytes, so at least 3875 bytes of IDAT are required. Division
    // rounds down and row filter bytes are not counted, so the test errs towards accepting.
    if (rawBits / 8 / kDeflateRatio > idat)
        return "its " + std::to_string(idat) + " bytes of image data cannot hold the pixels its header promises";
    return "";
}

Image decodeImage(const unsigned char* data, std::size_t size, std::string& error) {
    error.clear();
    // Must precede decodePng, which passes the size to stb as an int.
    if (size > std::size_t(0x7FFFFFFF)) {
        error = "too large a file";
        return {};
    }
    if (isPng(data, size)) return decodePng(data, size, error);
    if (isBmp(data, size)) return decodeBmp(data, size, error);
    error = "not a PNG or BMP picture";
    return {};
}

// A failure does not end the program: it gets an empty picture and the reason goes to note(). The
// one reason string serves both stages, and decoding runs only if reading left it empty.
Image loadImage(const char* path) {
    backend::enter({Op::loadImage, {}, path, nullptr, 0});
    if (!path || !*path) {
        note("cannot load a picture: no file named");
        return {};
    }
    std::vector<unsigned char> bytes;
    std::string reason = readWholeFile(path, bytes);
    Image image;
    if (reason.empty()) image = decodeImage(bytes.data(), bytes.size(), reason);
    if (!reason.empty()) note(std::string("cannot load ") + path + ": " + reason);
    return image;
}

}  // namespace drawkit
