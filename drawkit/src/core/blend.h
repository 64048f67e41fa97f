// Pictures onto the canvas's pixels: the nearest-pixel scaling and the alpha blend that
// drawImage() documents, the same on every platform since they touch the pixels directly.
#pragma once

#include <cstdint>

#include "core/canvas.h"
#include "drawkit/drawkit.h"

namespace drawkit {

// A box on the canvas in 64 bits, so that corners far past it do not overflow.
struct FarBox {
    std::int64_t left, top, right, bottom;
};

// The part of box on a width x height canvas (empty: left >= right or top >= bottom).
Box visiblePart(const FarBox& box, int width, int height);

// Blends image, scaled to box (mirrored across where flipX or flipY), into rows of XRGB pixels
// stride words apart on a width x height canvas. Touches only the pixels of visiblePart(box).
void blendImage(const Image& image, const FarBox& box, bool flipX, bool flipY, std::uint32_t* pixels,
                int stride, int width, int height);

}  // namespace drawkit
