// The window's picture: the canvas at the shown size, drawn again in full after every new size.
#include "core/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drawkit/drawkit.h"
#include "drawkit/headless.h"
#include "core/kit.h"

namespace dk = drawkit;

namespace {

constexpr std::uint32_t kRed = 0xFF0000;  // as the picture's XRGB pixels hold 0x0000FF

struct Shown {
    int width, height;
    int redX, redY;      // inside the red box at this size
    int blackX, blackY;  // outside it
};

int showAtSeveralSizes() {
    dk::createWindow(100, 80);
    dk::setTextCursor(false);
    dk::setOutline(0x0000FF, 1);
    dk::setFill(0x0000FF);
    dk::rectangle(10, 20, 30, 40);
    dk::Picture picture;
    // Half, the canvas's own size, then twice: each new size starts from the whole canvas, though
    // nothing was drawn since the first.
    const Shown sizes[] = {{50, 40, 10, 15, 20, 5}, {100, 80, 20, 30, 40, 10}, {200, 160, 40, 60, 80, 20}};
    for (const Shown& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        std::vector<std::uint32_t> pixels(std::size_t(s.width) * s.height, 0x123456);
        picture.resize(dk::kit(), s.width, s.height);
        const dk::Handoff::Rows rows = picture.compose(dk::kit(), false, pixels.data(), s.width);
        EXPECT_EQ(rows.first, 0);
        EXPECT_EQ(rows.last, s.height);
        EXPECT_EQ(pixels[std::size_t(s.redY) * s.width + s.redX] & 0xFFFFFF, kRed);
        EXPECT_EQ(pixels[std::size_t(s.blackY) * s.width + s.blackX] & 0xFFFFFF, 0u);
        const dk::Handoff::Rows again = picture.compose(dk::kit(), false, pixels.data(), s.width);
        EXPECT_GE(again.first, again.last) << "nothing changed since";
    }
    return 0;
}

}  // namespace

TEST(Picture, EveryNewSizeShowsTheWholeCanvas) {
    dk::headless::run(showAtSeveralSizes);
}
