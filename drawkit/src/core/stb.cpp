// stb_image and stb_image_write, compiled once for the kit: the PNG decoder (BMP has a reader of
// its own, bmp.cpp) and the PNG encoder. Pictures are read from memory only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "core/stb.h"

namespace drawkit::stb {

unsigned char* decodePng(const unsigned char* data, int size, int& width, int& height, const char*& reason) {
    int channels = 0;
    unsigned char* rgba = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!rgba) reason = stbi_failure_reason();
    return rgba;
}

void freeDecoded(unsigned char* pixels) { stbi_image_free(pixels); }

bool encodePng(const unsigned char* rgb, int width, int height, int rowBytes,
               void (*write)(void* context, void* data, int size), void* context) {
    return stbi_write_png_to_func(write, context, width, height, 3, rgb, rowBytes) != 0;
}

}  // namespace drawkit::stb
