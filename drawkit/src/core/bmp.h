// The BMP reader: every depth and compression that Windows' own files use (see loadImage in
// drawkit.h), on any bytes.
#pragma once

#include <cstddef>
#include <string>

#include "drawkit/drawkit.h"

namespace drawkit {

// Whether the bytes start as a BMP file does ("BM").
bool isBmp(const unsigned char* data, std::size_t size);
// The picture in a BMP file's bytes; empty, with the reason in error, when they hold none.
Image decodeBmp(const unsigned char* data, std::size_t size, std::string& error);

}  // namespace drawkit
