// How large the window shows the canvas, and the scaling of the picture to that size: the
// factor chosen for each screen, the averaging that keeps thin lines, exact enlargement, and
// rescaling only what changed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/present.h"
#include "core/scaler.h"

namespace dk = drawkit;

// A factor of 0 means the user chose none. Unset and empty text give it silently; text that is
// refused gives it with a message in error.
TEST(Present, TheUsersFactor) {
    struct Case {
        const char* text;
        double factor;
        bool warns;
    };
    // The whole text has to be a number, so "2x" fails despite its leading 2. Zero, negative
    // numbers, 9 and "nan" are refused as factors, not clamped to a usable one.
    const Case cases[] = {{nullptr, 0, false}, {"", 0, false}, {"1", 1, false},   {"0.75", 0.75, false},
                          {"2", 2, false},     {"0", 0, true},   {"-1", 0, true}, {"9", 0, true},
                          {"2x", 0, true},     {"big", 0, true}, {"nan", 0, true}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(dk::userScale(c.text, error), c.factor) << (c.text ? c.text : "unset");
        EXPECT_EQ(!error.empty(), c.warns) << (c.text ? c.text : "unset");
    }
}

// Two sources tell how dense a screen is: the Xft.dpi line among the X resources, and a whole
// factor given as text, which wins over the dpi when it is usable.
TEST(Present, DenseScreens) {
    EXPECT_EQ(dk::resourceDpi("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192);
    // Without an Xft.dpi line the answer is 0, the same as for no resources at all, and denseScale
    // turns a dpi of 0 into factor 1.
    EXPECT_EQ(dk::resourceDpi("Xcursor.size:\t24\n"), 0);
    EXPECT_EQ(dk::resourceDpi(nullptr), 0);
    struct Case {
        double dpi;
        const char* gdk;
        int factor;
    };
    // 96 dpi counts as 1, and 144 stays at 1 although it is one and a half times that. "2" beats
    // 96 dpi and "1" beats 192, while "zero" leaves the dpi to decide. The last two texts would
    // become 2 and 1 if cut to 32 bits; the expected 1 and 2 come from the dpi instead.
    const Case cases[] = {{0, nullptr, 1}, {96, nullptr, 1}, {144, nullptr, 1}, {192, nullptr, 2},
                          {288, nullptr, 3}, {96, "2", 2},   {192, "1", 1},     {96, "zero", 1},
                          // Past every range: the factor stays within 1 to 8, never wraps.
                          {1e40, nullptr, 8}, {-1e40, nullptr, 1}, {std::nan(""), nullptr, 1},
                          {HUGE_VAL, nullptr, 8}, {96, "4294967298", 1}, {192, "-4294967295", 2}};
    for (const Case& c : cases) EXPECT_EQ(dk::denseScale(c.dpi, c.gdk), c.factor) << c.dpi << " " << (c.gdk ? c.gdk : "");
}

// The canvas is shown at its dense factor if that fits with the frame, else at a smaller one. The
// frame here takes 2 pixels of width and 22 of height.
TEST(Present, FitsTheUsableArea) {
    const dk::Frame none{}, framed{1, 21, 1, 1};  // left, top, right, bottom
    struct Case {
        const char* name;
        dk::ScreenArea usable;
        dk::Frame frame;
        int dense;
        int shown;  // the presented side of a 1000 x 1000 canvas
    };
    // Height is the tight side in the shrunk cases: 1010 - 22 = 988, and 741 - 22 = 719. On the
    // dense 1920 x 1080 screen 1058 rows are free, yet the canvas is shown at exactly 1000, since
    // a whole factor keeps its pixels exact. Only when once does not fit either does the factor
    // become a fraction, as with 720.
    const Case cases[] = {
        {"room to spare", {0, 0, 1280, 1024}, framed, 1, 1000},
        {"exactly the room", {0, 0, 1000, 1000}, none, 1, 1000},
        {"the frame makes it too tall", {0, 0, 1280, 1010}, framed, 1, 988},
        {"a laptop with a panel", {0, 27, 1366, 741}, framed, 1, 719},
        {"dense, room for twice", {0, 0, 3840, 2160}, framed, 2, 2000},
        {"dense, room for once only", {0, 0, 1920, 1080}, framed, 2, 1000},
        {"dense, too small for once", {0, 0, 1280, 720}, none, 2, 720},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dk::presentedSize(1000, dk::fitScale(1000, 1000, c.frame, c.usable, c.dense)), c.shown) << c.name;
    // Centred with its frame: the whole framed window in the middle of the usable area.
    const dk::ScreenArea at = dk::centredIn({0, 27, 1366, 741}, 719, 719, framed);
    // The result is the client area's corner, inside the frame. The framed width is 721, so x =
    // (1366 - 721) / 2 + 1 = 323 in whole numbers; the framed height fills all 741 rows, so y = 27
    // + 21 = 48.
    EXPECT_EQ(at.x, 323);
    EXPECT_EQ(at.y, 48);
}

// The sides of the frame all differ, so a mix-up of left with right or top with bottom shows in
// the numbers.
TEST(Present, PlacesTheWindow) {
    const dk::Frame framed{2, 20, 4, 6};  // left, top, right, bottom: every side its own
    struct Case {
        const char* name;
        dk::ScreenArea usable;
        double scale;
        bool centred;
        int width, height;  // the client area of a 300 x 200 canvas
        bool placed;
        int x, y;
        bool tooLarge;
    };
    // In the first case the framed window is 306 x 226: x = 100 + (800 - 306) / 2 + 2 = 349 and y
    // = 30 + (600 - 226) / 2 + 20 = 237. Each axis is handled by itself: the window that is only
    // too wide starts at the left edge, 100 + 2, but is still centred in height, 30 + (900 - 426)
    // / 2 + 20 = 287.
    const Case cases[] = {
        {"centred with its frame", {100, 30, 800, 600}, 1, true, 300, 200, true, 349, 237, false},
        {"not centred: the system places it", {100, 30, 800, 600}, 1, false, 300, 200, false, 0, 0, false},
        {"no screen known: not placed", {}, 1.5, true, 450, 300, false, 0, 0, false},
        // Larger than the screen: its frame's top-left corner stays on it.
        {"too large", {100, 30, 400, 250}, 2, true, 600, 400, true, 102, 50, true},
        {"too wide only", {100, 30, 500, 900}, 2, true, 600, 400, true, 102, 287, true},
    };
    for (const Case& c : cases) {
        const dk::Placement p = dk::placeWindow(300, 200, c.scale, c.usable, framed, c.centred);
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_EQ(p.placed, c.placed) << c.name;
        // The position is compared only when the window is placed; the outer size below must hold
        // in every case.
        if (c.placed) {
            EXPECT_EQ(p.at.x, c.x) << c.name;
            EXPECT_EQ(p.at.y, c.y) << c.name;
        }
        EXPECT_EQ(p.outerWidth, c.width + 6) << c.name;
        EXPECT_EQ(p.outerHeight, c.height + 26) << c.name;
        EXPECT_EQ(p.tooLarge, c.tooLarge) << c.name;
    }
}

TEST(Present, MapsThePointerToTheCanvas) {
    // A 300 x 200 canvas shown at 450 x 100: x scaled by 2/3, y by 2.
    struct Case {
        int x, y;
        bool inside;
        int cx, cy;
    };
    // The values follow the centre of the window pixel: x = 1 gives 1.5 * 2 / 3 = 1, and y = 0
    // gives 0.5 * 2 = 1, where scaling the corner would give 0 for both. Column 450 and row 100
    // are the first ones outside.
    const Case cases[] = {{0, 0, true, 0, 1},       {1, 0, true, 1, 1},        {2, 1, true, 1, 3},
                          {449, 99, true, 299, 199}, {450, 50, false, 0, 0},   {100, 100, false, 0, 0},
                          {-1, 50, false, 0, 0},     {100, -1, false, 0, 0}};
    for (const Case& c : cases) {
        int cx = -1, cy = -1;
        EXPECT_EQ(dk::canvasPixel(c.x, c.y, 300, 200, 450, 100, cx, cy), c.inside) << c.x << ", " << c.y;
        if (c.inside) {
            EXPECT_EQ(cx, c.cx) << c.x << ", " << c.y;
            EXPECT_EQ(cy, c.cy) << c.x << ", " << c.y;
        }
    }
}

namespace {

// Packs 0x00RRGGBB. Nothing is masked, so each part must be from 0 to 255.
std::uint32_t rgb(int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }
int red(std::uint32_t p) { return int(p >> 16 & 0xFF); }
int green(std::uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(std::uint32_t p) { return int(p & 0xFF); }

}  // namespace

// Red is (200 + 0 + 200 + 0) / 4 = 100 and green (100 + 20 + 100 + 20) / 4 = 60. The black and
// white block averages 127.5, which must round up to 128.
TEST(Scaler, HalvingAveragesEachBlockOfFour) {
    // 4 x 2 canvas: blocks of red 200/0, green 100/20, blue 40/40 -> 2 x 1.
    const std::vector<std::uint32_t> canvas = {rgb(200, 100, 40), rgb(0, 20, 40), rgb(0, 0, 0), rgb(255, 255, 255),
                                               rgb(200, 100, 40), rgb(0, 20, 40), rgb(0, 0, 0), rgb(255, 255, 255)};
    dk::Scaler scaler(4, 2, 2, 1);
    std::vector<std::uint32_t> window(2, 0x123456);
    // Row ranges leave out their last row: {0, 2} is the whole canvas as changed, and the empty
    // range asks for no further window rows. The 4 and the 2 beside the buffers are their row
    // lengths in pixels.
    const dk::Scaler::Rows rows = scaler.scale(canvas.data(), 4, {0, 2}, {}, window.data(), 2);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 1);
    EXPECT_EQ(red(window[0]), 100);
    EXPECT_EQ(green(window[0]), 60);
    EXPECT_EQ(blue(window[0]), 40);
    EXPECT_EQ(window[1], rgb(128, 128, 128)) << "black and white average to the middle grey";
}

// Picking the nearest pixel could skip the one green column altogether; averaging has to dim it in
// proportion instead.
TEST(Scaler, AThinLineStaysVisibleAtEveryShrink) {
    const int n = 1000;
    std::vector<std::uint32_t> canvas(std::size_t(n) * n, 0);
    for (int y = 0; y < n; ++y) canvas[std::size_t(y) * n + 333] = rgb(0, 128, 0);  // a green column
    // At 0.5 the line falls within one window column, while at 0.9 it covers 299.7 to 300.6 and is
    // split between two. The brightest column must keep at least half of the scaled light.
    for (const double f : {0.9, 0.72, 0.5, 0.37}) {
        const int size = dk::presentedSize(n, f);
        dk::Scaler scaler(n, n, size, size);
        std::vector<std::uint32_t> window(std::size_t(size) * size, 0);
        scaler.scale(canvas.data(), n, {0, n}, {}, window.data(), size);
        for (int y = 0; y < size; ++y) {
            int seen = 0, total = 0;
            for (int x = 0; x < size; ++x) {
                seen = std::max(seen, green(window[std::size_t(y) * size + x]));
                total += green(window[std::size_t(y) * size + x]);
            }
            // Its light spreads over one or two window columns, all of it kept.
            ASSERT_GE(seen, int(128 * f / 2)) << f << " row " << y;
            // The sum over a row shrinks with the width, 128 * 500 / 1000 = 64 at one half. The
            // margin of 3 leaves room for rounding in the columns.
            ASSERT_NEAR(total, 128.0 * size / n, 3) << f << " row " << y;
        }
    }
}

// At a whole factor no neighbours may blend: window pixel (3, 1) must equal canvas pixel (1, 0),
// bit for bit.
TEST(Scaler, DoublingRepeatsEveryPixelExactly) {
    const std::vector<std::uint32_t> canvas = {rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9), rgb(250, 128, 0)};  // 2 x 2
    dk::Scaler scaler(2, 2, 4, 4);
    std::vector<std::uint32_t> window(16, 0);
    scaler.scale(canvas.data(), 2, {0, 2}, {}, window.data(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(window[std::size_t(y) * 4 + x], canvas[std::size_t(y / 2) * 2 + x / 2]) << x << "," << y;
}

// The first call fills the window from a black canvas. The second reports one changed canvas row
// and also asks for window rows 70 and 71, so two separate reasons to write meet in one call.
TEST(Scaler, RescalesOnlyTheRowsAChangeReaches) {
    const int n = 100;
    std::vector<std::uint32_t> canvas(std::size_t(n) * n, 0);
    dk::Scaler scaler(n, n, 72, 72);
    std::vector<std::uint32_t> window(72 * 72, 0);
    scaler.scale(canvas.data(), n, {0, n}, {}, window.data(), 72);
    for (int x = 0; x < n; ++x) canvas[std::size_t(50) * n + x] = rgb(255, 255, 255);  // row 50 changes
    // No canvas pixel has this colour, so wherever it remains the scaler has not written.
    std::fill(window.begin(), window.end(), 0xABCDEF);  // marks what is not written
    const dk::Scaler::Rows rows = scaler.scale(canvas.data(), n, {50, 51}, {70, 72}, window.data(), 72);
    // Row 50 lies in window row 36 (50 * 0.72), and may reach the next; rows 70-71 were asked for.
    EXPECT_EQ(rows.first, 36);
    // One range is returned for both reasons, from the first changed row to the end of the asked
    // rows.
    EXPECT_EQ(rows.last, 72);
    EXPECT_EQ(window[0], 0xABCDEFu) << "rows above untouched";
    EXPECT_EQ(window[std::size_t(35) * 72], 0xABCDEFu);
    EXPECT_GT(red(window[std::size_t(36) * 72]), 0);
    // Canvas row 50 does not reach this far down, so the row is black again, not the marker
    // colour.
    EXPECT_EQ(window[std::size_t(71) * 72], 0u) << "an asked row is written from the canvas";
}
