// The key table: what GetAsyncKeyState reports for holds, taps between polls and focus loss.
#include <gtest/gtest.h>

#include "core/keys.h"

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
