// The key table: what GetAsyncKeyState reports for holds, taps between polls and focus loss.
#include <gtest/gtest.h>

#include "drawkit/drawkit.h"
#include "keys.h"

using drawkit::KeyTable;

TEST(Keys, HeldDownReportsThePressOnce) {
    KeyTable keys;
    EXPECT_EQ(keys.query(VK_RIGHT), 0);
    keys.press(VK_RIGHT);
    keys.press(VK_RIGHT);  // auto-repeat is not a new press
    EXPECT_EQ(keys.query(VK_RIGHT), 0x8001);
    EXPECT_EQ(keys.query(VK_RIGHT), 0x8000);
    EXPECT_EQ(keys.query(VK_LEFT), 0) << "other keys untouched";
    keys.release(VK_RIGHT);
    EXPECT_EQ(keys.query(VK_RIGHT), 0);
}

TEST(Keys, TapBetweenTwoPollsCountsOnce) {
    KeyTable keys;
    keys.press(VK_RETURN);
    keys.release(VK_RETURN);
    EXPECT_EQ(keys.query(VK_RETURN), 0x0001);
    EXPECT_EQ(keys.query(VK_RETURN), 0);
}

TEST(Keys, FocusLossReleasesEveryKey) {
    KeyTable keys;
    keys.press(VK_LCONTROL);
    keys.press(VK_UP);
    EXPECT_EQ(keys.query(VK_CONTROL), 0x8001);
    EXPECT_EQ(keys.query(VK_UP), 0x8001);
    keys.releaseAll();
    EXPECT_EQ(keys.query(VK_CONTROL), 0);
    EXPECT_EQ(keys.query(VK_LCONTROL), 0);
    EXPECT_EQ(keys.query(VK_UP), 0);
    keys.press(VK_RCONTROL);  // focus back, key pressed again
    EXPECT_EQ(keys.query(VK_CONTROL), 0x8001);
}

TEST(Keys, GenericModifierIsDownWhileEitherSideIs) {
    struct { int left, right, generic; } const sides[] = {
        {VK_LSHIFT, VK_RSHIFT, VK_SHIFT}, {VK_LCONTROL, VK_RCONTROL, VK_CONTROL}, {VK_LMENU, VK_RMENU, VK_MENU}};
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
