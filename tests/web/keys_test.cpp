// The page's key map, built for the host: KeyboardEvent.code and MouseEvent.button to
// virtual-key codes.
#include "web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "drawkit/drawkit.h"

namespace {

// Codes on the left are matched whole and by case: "KeyA" gives 'A', while "Keya" and "KeyAB" give
// 0, the answer for no known key. Numbered families are tried at both ends and just past them, so
// F24 gives 0x87, eleven above F13's 0x7C, and F25 gives 0. Two codes may share one key, as Enter
// and NumpadEnter do.
TEST(WebKeys, CodesMapToTheirVirtualKeys) {
    const struct {
        std::string code;
        int vk;
    } cases[] = {
        {"KeyA", 'A'}, {"KeyZ", 'Z'}, {"Digit0", '0'}, {"Digit9", '9'}, {"F1", VK_F1}, {"F12", VK_F12},
        {"Numpad0", VK_NUMPAD0}, {"Numpad9", VK_NUMPAD0 + 9}, {"Enter", VK_RETURN}, {"NumpadEnter", VK_RETURN},
        {"ArrowLeft", VK_LEFT}, {"ArrowDown", VK_DOWN}, {"ShiftLeft", VK_LSHIFT}, {"ShiftRight", VK_RSHIFT},
        {"ControlLeft", VK_LCONTROL}, {"ControlRight", VK_RCONTROL}, {"AltRight", VK_RMENU},
        {"MetaLeft", VK_LWIN}, {"MetaRight", VK_RWIN}, {"OSLeft", VK_LWIN}, {"OSRight", VK_RWIN},
        {"NumpadAdd", VK_ADD}, {"ContextMenu", VK_APPS}, {"Space", VK_SPACE}, {"F13", 0x7C}, {"F24", 0x87},
        {"PrintScreen", 0x2C}, {"NumpadComma", 0x6C}, {"Semicolon", 0xBA}, {"Equal", 0xBB}, {"Comma", 0xBC},
        {"Minus", 0xBD}, {"Period", 0xBE}, {"Slash", 0xBF}, {"Backquote", 0xC0}, {"BracketLeft", 0xDB},
        {"Backslash", 0xDC}, {"BracketRight", 0xDD}, {"Quote", 0xDE}, {"IntlBackslash", 0xE2},
        // Codes the kit does not know, and near misses of known ones.
        {"F25", 0}, {"F0", 0}, {"F", 0}, {"Numpad10", 0}, {"Keya", 0}, {"Key", 0}, {"KeyAB", 0},
        {"Digit", 0}, {"IntlRo", 0}, {"", 0}, {"arrowleft", 0}, {"semicolon", 0},
    };
    // EXPECT lets the loop go on after a mismatch, and the quotes make the empty code visible in
    // the message.
    for (const auto& c : cases) EXPECT_EQ(drawkit::vkOfCode(c.code), c.vk) << '"' << c.code << '"';
}

// The browser numbers the middle button 1 and the right one 2, while VK_RBUTTON comes before
// VK_MBUTTON, so adding an offset would swap them. Numbers on either side of the range give 0.
TEST(WebKeys, MouseButtonsAreKeys) {
    EXPECT_EQ(drawkit::vkOfMouseButton(0), VK_LBUTTON);
    EXPECT_EQ(drawkit::vkOfMouseButton(1), VK_MBUTTON);
    EXPECT_EQ(drawkit::vkOfMouseButton(2), VK_RBUTTON);
    EXPECT_EQ(drawkit::vkOfMouseButton(3), 0);
    EXPECT_EQ(drawkit::vkOfMouseButton(-1), 0);
}

}  // namespace
