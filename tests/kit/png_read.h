// Reads back a PNG the kit wrote, as 0x00RRGGBB pixels row after row: through Cairo where the
// kit has it, else through the kit's own loadImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cairo.h>
#else
#include "drawkit/drawkit.h"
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
    const drawkit::Image png = drawkit::loadImage(path.c_str());
    image.width = png.width();
    image.height = png.height();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = png.pixel(x, y);
            image.pixels.push_back((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
        }
#endif
    return image;
}

}  // namespace pngtest
