#include "core/blend.h"

#include <algorithm>
#include <vector>

#include "core/image.h"

namespace drawkit {
namespace {

// A pixel's three channels in 16-bit lanes of a 64-bit word (blue lowest), room for a product.
inline std::uint64_t lanes(std::uint32_t p) {
    return (p & 0xFF) | std::uint64_t(p & 0xFF00) << 8 | std::uint64_t(p & 0xFF0000) << 16;
}

// (picture * a + canvas * (255 - a)) / 255 rounded to nearest, in every channel at once: with v
// the sum plus 128, (v + (v >> 8)) >> 8 is that quotient exactly for v up to 255 * 255 + 128.
inline std::uint32_t blend(std::uint32_t picture, std::uint32_t canvas) {
    const std::uint32_t a = picture >> 24;
    if (a == 255) return picture & 0xFFFFFF;
    if (a == 0) return canvas;
    constexpr std::uint64_t kLow = 0x00FF00FF00FFull;
    std::uint64_t v = lanes(picture) * a + lanes(canvas) * (255 - a) + 0x008000800080ull;
    v = ((v + ((v >> 8) & kLow)) >> 8) & kLow;
    return std::uint32_t((v & 0xFF) | (v >> 8 & 0xFF00) | (v >> 16 & 0xFF0000));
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
    if (across == image.width() && down == image.height() && !flipX && !flipY) {  // at its own size
        for (int y = on.top; y < on.bottom; ++y) {
            const std::uint32_t* from = picture + std::size_t(y - box.top) * std::size_t(image.width()) +
                                        std::size_t(on.left - box.left);
            std::uint32_t* to = pixels + std::size_t(y) * std::size_t(stride);
            for (int x = on.left; x < on.right; ++x) to[x] = blend(*from++, to[x]);
        }
        return;
    }
    for (int y = on.top; y < on.bottom; ++y) {
        const std::uint32_t* from =
            picture + std::size_t(nearest(y - box.top, down, image.height(), flipY)) * std::size_t(image.width());
        std::uint32_t* to = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = on.left; x < on.right; ++x) to[x] = blend(from[columns[std::size_t(x - on.left)]], to[x]);
    }
}

}  // namespace drawkit
