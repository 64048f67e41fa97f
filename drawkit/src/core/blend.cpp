#include "core/blend.h"

#include <algorithm>
#include <vector>

#include "core/image.h"

namespace drawkit {
namespace {

// (v + 127.5) / 255 rounded down, exact for v up to 255 * 255: a blend of two 8-bit values.
inline std::uint32_t div255(std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline std::uint32_t blend(std::uint32_t picture, std::uint32_t canvas) {
    const std::uint32_t a = picture >> 24;
    if (a == 255) return picture & 0xFFFFFF;
    if (a == 0) return canvas;
    const std::uint32_t b = 255 - a;
    const std::uint32_t r = div255((picture >> 16 & 0xFF) * a + (canvas >> 16 & 0xFF) * b);
    const std::uint32_t g = div255((picture >> 8 & 0xFF) * a + (canvas >> 8 & 0xFF) * b);
    const std::uint32_t bl = div255((picture & 0xFF) * a + (canvas & 0xFF) * b);
    return r << 16 | g << 8 | bl;
}

// The picture index under the centre of box pixel i of n, for a picture size across.
inline int nearest(std::int64_t i, std::int64_t n, int size, bool flip) {
    const int at = int((2 * i + 1) * size / (2 * n));
    return flip ? size - 1 - at : at;
}

}  // namespace

Box visiblePart(const FarBox& box, int width, int height) {
    return {int(std::clamp<std::int64_t>(box.left, 0, width)), int(std::clamp<std::int64_t>(box.top, 0, height)),
            int(std::clamp<std::int64_t>(box.right, 0, width)), int(std::clamp<std::int64_t>(box.bottom, 0, height))};
}

void blendImage(const Image& image, const FarBox& box, bool flipX, bool flipY, std::uint32_t* pixels,
                int stride, int width, int height) {
    const Box on = visiblePart(box, width, height);
    if (image.empty() || on.left >= on.right || on.top >= on.bottom) return;
    const std::int64_t across = box.right - box.left, down = box.bottom - box.top;
    const std::uint32_t* picture = ImageAccess::argb(image);
    std::vector<int> columns(std::size_t(on.right - on.left));
    for (int x = on.left; x < on.right; ++x)
        columns[std::size_t(x - on.left)] = nearest(x - box.left, across, image.width(), flipX);
    for (int y = on.top; y < on.bottom; ++y) {
        const std::uint32_t* from =
            picture + std::size_t(nearest(y - box.top, down, image.height(), flipY)) * std::size_t(image.width());
        std::uint32_t* to = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = on.left; x < on.right; ++x) to[x] = blend(from[columns[std::size_t(x - on.left)]], to[x]);
    }
}

}  // namespace drawkit
