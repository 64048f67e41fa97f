// Reads back a PNG the kit wrote, as 0x00RRGGBB pixels row after row: through Cairo where the
// kit has it, else the kit's own kind of PNG (RGB, 8 bits, filter 0, stored deflate blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cairo.h>
#else
#include <fstream>
#include <iterator>
#endif

namespace pngtest {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // empty when the file could not be read
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

inline Image read(const std::string& path) {
    Image image;
#ifndef _WIN32
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        image.width = cairo_image_surface_get_width(png);
        image.height = cairo_image_surface_get_height(png);
        const int stride = cairo_image_surface_get_stride(png) / 4;
        const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(png));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) image.pixels.push_back(px[y * stride + x] & 0xFFFFFF);
    }
    cairo_surface_destroy(png);
#else
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    auto get32 = [&](std::size_t at) {
        return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 | std::uint32_t(file[at + 2]) << 8 |
               file[at + 3];
    };
    std::vector<unsigned char> z;  // the IDAT chunks' zlib stream
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t size = get32(at);
        const std::string type(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8));
        if (type == "IHDR") {
            image.width = int(get32(at + 8));
            image.height = int(get32(at + 12));
        }
        if (type == "IDAT") z.insert(z.end(), file.begin() + std::ptrdiff_t(at + 8), file.begin() + std::ptrdiff_t(at + 8 + size));
        at += 12 + size;
    }
    std::vector<unsigned char> raw;
    for (std::size_t at = 2; at + 5 <= z.size();) {
        const bool last = z[at] & 1;
        const std::size_t n = z[at + 1] | std::size_t(z[at + 2]) << 8;
        raw.insert(raw.end(), z.begin() + std::ptrdiff_t(at + 5), z.begin() + std::ptrdiff_t(at + 5 + n));
        at += 5 + n;
        if (last) break;
    }
    const std::size_t row = std::size_t(image.width) * 3 + 1;
    if (raw.size() != row * std::size_t(image.height)) return {};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = &raw[y * row + 1 + std::size_t(x) * 3];
            image.pixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
        }
#endif
    return image;
}

}  // namespace pngtest
