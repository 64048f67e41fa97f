// The key table: what GetAsyncKeyState reports for holds, taps between polls and focus loss; the
// pointer and the mouse buttons as a program sees them.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/keys.h"
#include "drawkit/headless.h"

namespace dk = drawkit;
namespace hl = drawkit::headless;
using drawkit::KeyTable;

namespace {
// Windows virtual-key codes.
constexpr int kEnter = 0x0D, kShift = 0x10, kCtrl = 0x11, kAlt = 0x12, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
              kLeftShift = 0xA0, kRightShift = 0xA1, kLeftCtrl = 0xA2, kRightCtrl = 0xA3, kLeftAlt = 0xA4,
              kRightAlt = 0xA5;
}  // namespace

TEST(Keys, HeldDownReportsThePressOnce) {
    KeyTable keys;
    EXPECT_EQ(keys.query(kRight), 0);
    keys.press(kRight);
    keys.press(kRight);  // auto-repeat is not a new press
    EXPECT_EQ(keys.query(kRight), 0x8001);
    EXPECT_EQ(keys.query(kRight), 0x8000);
    EXPECT_EQ(keys.query(kLeft), 0) << "other keys untouched";
    keys.release(kRight);
    EXPECT_EQ(keys.query(kRight), 0);
}

TEST(Keys, TapBetweenTwoPollsCountsOnce) {
    KeyTable keys;
    keys.press(kEnter);
    keys.release(kEnter);
    EXPECT_EQ(keys.query(kEnter), 0x0001);
    EXPECT_EQ(keys.query(kEnter), 0);
}

TEST(Keys, FocusLossReleasesEveryKey) {
    KeyTable keys;
    keys.press(kLeftCtrl);
    keys.press(kUp);
    EXPECT_EQ(keys.query(kCtrl), 0x8001);
    EXPECT_EQ(keys.query(kUp), 0x8001);
    keys.releaseAll();
    EXPECT_EQ(keys.query(kCtrl), 0);
    EXPECT_EQ(keys.query(kLeftCtrl), 0);
    EXPECT_EQ(keys.query(kUp), 0);
    keys.press(kRightCtrl);  // focus back, key pressed again
    EXPECT_EQ(keys.query(kCtrl), 0x8001);
    // A tap nobody asked about before the focus went is forgotten with it.
    keys.press(kEnter);
    keys.release(kEnter);
    keys.releaseAll();
    EXPECT_EQ(keys.query(kEnter), 0);
}

TEST(Keys, GenericModifierIsDownWhileEitherSideIs) {
    struct { int left, right, generic; } const sides[] = {
        {kLeftShift, kRightShift, kShift}, {kLeftCtrl, kRightCtrl, kCtrl}, {kLeftAlt, kRightAlt, kAlt}};
    for (const auto& s : sides) {
        KeyTable keys;
        keys.press(s.left);
        keys.press(s.right);
        EXPECT_EQ(keys.query(s.generic), 0x8001);
        keys.release(s.left);
        EXPECT_EQ(keys.query(s.generic), 0x8000) << "right side still down";
        EXPECT_EQ(keys.query(s.left), 0x0001);
        keys.release(s.right);
        EXPECT_EQ(keys.query(s.generic), 0);
    }
}

TEST(Keys, CodesOutOfRangeAreUp) {
    KeyTable keys;
    for (int vk : {0, -1, 256, 100000}) {
        keys.press(vk);
        EXPECT_EQ(keys.query(vk), 0) << vk;
    }
}

TEST(Pointer, LeavingTheCanvasKeepsTheLastPlaceOverIt) {
    dk::PointerState pointer;
    const auto is = [&](int x, int y, bool over) {
        const dk::Pointer p = pointer.get();
        return p.x == x && p.y == y && p.over == over;
    };
    EXPECT_TRUE(is(0, 0, false));
    pointer.over(12, 7);
    EXPECT_TRUE(is(12, 7, true));
    pointer.left();
    EXPECT_TRUE(is(12, 7, false));
}

namespace {

int rightPresses = 0;

// Paints the canvas pixel under the pointer while the left button is down, counts the right
// button's presses, for 40 frames of 10 ms.
int paintsWithTheMouse() {
    dk::createWindow(100, 80);
    for (int frame = 0; frame < 40; ++frame) {
        const dk::Pointer p = dk::pointer();
        if (p.over && (GetAsyncKeyState(VK_LBUTTON) & 0x8000)) dk::rectangle(p.x, p.y, p.x + 1, p.y + 1);
        if (GetAsyncKeyState(VK_RBUTTON) & 0x0001) ++rightPresses;
        dk::sleep(10);
    }
    return 0;
}

}  // namespace

// A headless script moves the pointer and presses the buttons; the program reads them through
// pointer() and GetAsyncKeyState, as it would in a window.
TEST(Pointer, AScriptMovesThePointerAndPressesTheButtons) {
    rightPresses = 0;
    hl::Config config;
    // Down and to the right, a pixel across a frame and a pixel down every second one; off the
    // canvas from 300 ms. The left button is down from 100 to 199 ms, and the right one is
    // tapped before the query at 50 ms.
    config.pointer = [] {
        const std::int64_t t = hl::now();
        return dk::Pointer{int(5 + t / 10), int(60 - t / 20), t < 300};
    };
    config.keys = [](int vk) -> std::uint16_t {
        const std::int64_t t = hl::now();
        if (vk == VK_LBUTTON) return t >= 100 && t < 200 ? 0x8000 : 0;
        if (vk == VK_RBUTTON) return t == 50 ? 0x0001 : 0;
        return 0;
    };
    int pointerQueries = 0;
    config.onCall = [&](const hl::Call& call) { pointerQueries += call.op == dk::Op::pointer; };
    hl::run(paintsWithTheMouse, config);
    std::set<std::pair<int, int>> painted, expected;
    for (int y = 0; y < hl::height(); ++y)
        for (int x = 0; x < hl::width(); ++x)
            if (hl::pixel(x, y) != 0) painted.insert({x, y});
    for (int t = 100; t < 200; t += 10) expected.insert({5 + t / 10, 60 - t / 20});
    EXPECT_EQ(painted, expected);
    EXPECT_EQ(rightPresses, 1);
    EXPECT_EQ(pointerQueries, 40);
}
