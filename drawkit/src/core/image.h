// Pictures in memory, and how the kit reads them: decodeImage() takes a PNG or BMP file's bytes,
// whatever they are, and gives the picture or the reason it cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "drawkit/drawkit.h"

namespace drawkit {

// The largest picture side the kit reads, as the largest canvas.
constexpr int kMaxImageSide = 16384;

// What the kit's own code sees of an Image.
struct ImageAccess {
    // A width x height picture from rows of 0xAARRGGBB pixels, top to bottom.
    static Image make(int width, int height, std::vector<std::uint32_t> argb);
    static const std::uint32_t* argb(const Image& image) { return image.argb_.data(); }
};

// The picture in a PNG or BMP file's bytes; empty, with the reason in error, when they hold none.
Image decodeImage(const unsigned char* data, std::size_t size, std::string& error);

// Checks a PNG's structure before it is decoded: the signature, the header first, its size and
// format, every chunk's checksum, image data present and the end chunk last, and enough image
// data for the rows the header promises at deflate's best ratio. "" or the reason.
std::string checkPng(const unsigned char* data, std::size_t size);

}  // namespace drawkit
