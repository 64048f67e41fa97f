// The kit's one PNG decoder and encoder (stb_image, stb_image_write), behind plain functions so
// that only stb.cpp sees the libraries.
#pragma once

namespace drawkit::stb {

// Decodes a PNG in memory as 8-bit RGBA rows, top to bottom; null with the reason (stb's words,
// valid until the next call) when it cannot. Free the pixels with freeDecoded().
unsigned char* decodePng(const unsigned char* data, int size, int& width, int& height, const char*& reason);
void freeDecoded(unsigned char* pixels);

// Encodes 8-bit RGB rows, rowBytes apart, as a PNG handed to write() in pieces.
bool encodePng(const unsigned char* rgb, int width, int height, int rowBytes,
               void (*write)(void* context, void* data, int size), void* context);

}  // namespace drawkit::stb
