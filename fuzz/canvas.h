// The canvas that the draw and image targets draw on, opened once, and their check: after the
// operations, the rows they reported as changed, copied as the window thread copies them, must
// give the canvas exactly. A pixel drawn outside them would never reach the window.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kit.h"
#include "core/picture.h"
#include "drawkit/drawkit.h"
#include "input.h"

namespace fuzz {

// Wider than high, and neither a power of two, so that a swapped or rounded size shows.
constexpr int kWidth = 173, kHeight = 101;

class Canvas {
  public:
    // The canvas at the kit's first pen, fill and text size, all black, and shown so.
    Canvas() {
        static drawkit::Picture* const picture = [] {
            if (!drawkit::createWindow(kWidth, kHeight)) broken("no canvas");
            auto* p = new drawkit::Picture;
            p->resize(drawkit::kit(), kWidth, kHeight);
            return p;
        }();
        picture_ = picture;
        drawkit::setOutline(0xFFFFFF, 1);
        drawkit::setFill(0);
        drawkit::setTextSize(24);
        drawkit::clear();
        picture_->compose(drawkit::kit(), false, shown().data(), kWidth);
    }

    // Ends the run unless what the window would show now is the canvas.
    void check() {
        drawkit::Kit& kit = drawkit::kit();
        picture_->compose(kit, false, shown().data(), kWidth);
        const drawkit::Canvas& canvas = *kit.handoff.canvas();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((shown()[std::size_t(y) * kWidth + x] & 0xFFFFFF) !=
                    (canvas.pixels()[std::size_t(y) * canvas.stride() + x] & 0xFFFFFF))
                    broken("a pixel changed outside the rows reported as changed");
    }

  private:
    static std::vector<std::uint32_t>& shown() {
        static std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        return pixels;
    }
    drawkit::Picture* picture_;
};

}  // namespace fuzz
