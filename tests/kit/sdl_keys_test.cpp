// The SDL backend's key map: every physical key and mouse button to the Windows virtual-key code
// a program asks GetAsyncKeyState for, and every one outside the map to 0. Needs no display.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include "sdl/sdl_keys.h"

namespace {

// Physical keys and their Windows virtual-key codes.
std::map<SDL_Scancode, int> expectedCodes() {
    std::map<SDL_Scancode, int> codes = {
        {SDL_SCANCODE_0, 0x30},           {SDL_SCANCODE_RETURN, 0x0D},      {SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDL_SCANCODE_ESCAPE, 0x1B},      {SDL_SCANCODE_BACKSPACE, 0x08},   {SDL_SCANCODE_TAB, 0x09},
        {SDL_SCANCODE_SPACE, 0x20},       {SDL_SCANCODE_CAPSLOCK, 0x14},    {SDL_SCANCODE_PAUSE, 0x13},
        {SDL_SCANCODE_SCROLLLOCK, 0x91},  {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_INSERT, 0x2D},
        {SDL_SCANCODE_DELETE, 0x2E},      {SDL_SCANCODE_HOME, 0x24},        {SDL_SCANCODE_END, 0x23},
        {SDL_SCANCODE_PAGEUP, 0x21},      {SDL_SCANCODE_PAGEDOWN, 0x22},    {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_UP, 0x26},          {SDL_SCANCODE_RIGHT, 0x27},       {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_KP_0, 0x60},        {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, 0x6D},    {SDL_SCANCODE_KP_PERIOD, 0x6E},   {SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_LSHIFT, 0xA0},      {SDL_SCANCODE_RSHIFT, 0xA1},      {SDL_SCANCODE_LCTRL, 0xA2},
        {SDL_SCANCODE_RCTRL, 0xA3},       {SDL_SCANCODE_LALT, 0xA4},        {SDL_SCANCODE_RALT, 0xA5},
        {SDL_SCANCODE_LGUI, 0x5B},        {SDL_SCANCODE_RGUI, 0x5C},        {SDL_SCANCODE_APPLICATION, 0x5D},
        {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_SEMICOLON, 0xBA},   {SDL_SCANCODE_EQUALS, 0xBB},
        {SDL_SCANCODE_COMMA, 0xBC},       {SDL_SCANCODE_MINUS, 0xBD},       {SDL_SCANCODE_PERIOD, 0xBE},
        {SDL_SCANCODE_SLASH, 0xBF},       {SDL_SCANCODE_GRAVE, 0xC0},       {SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_BACKSLASH, 0xDC},   {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
        {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    };
    // Letters and digits as their ASCII capitals, F1..F12 from 0x70, the keypad's digits from
    // 0x60, F13..F24 from 0x7C. SDL numbers each of these runs in order, and 1..9 before 0.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 26; ++i) codes[SDL_Scancode(SDL_SCANCODE_A + i)] = letters[std::size_t(i)];
    for (int i = 0; i < 9; ++i) codes[SDL_Scancode(SDL_SCANCODE_1 + i)] = "123456789"[i];
    for (int i = 0; i < 12; ++i) codes[SDL_Scancode(SDL_SCANCODE_F1 + i)] = 0x70 + i;
    for (int i = 0; i < 12; ++i) codes[SDL_Scancode(SDL_SCANCODE_F13 + i)] = 0x7C + i;
    for (int i = 0; i < 9; ++i) codes[SDL_Scancode(SDL_SCANCODE_KP_1 + i)] = 0x61 + i;
    return codes;
}

}  // namespace

TEST(SdlKeys, EveryScancodeMapsToItsVirtualKey) {
    const std::map<SDL_Scancode, int> codes = expectedCodes();
    ASSERT_EQ(codes.size(), 49u + 26 + 9 + 24 + 9);
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const auto found = codes.find(SDL_Scancode(code));
        EXPECT_EQ(drawkit::vkOf(SDL_Scancode(code)), found == codes.end() ? 0 : found->second)
            << "scancode " << code << " (" << SDL_GetScancodeName(SDL_Scancode(code)) << ")";
    }
}

// Left 0x01, right 0x02, middle 0x04 (SDL numbers them left, middle, right), the side buttons
// 0x05 and 0x06; any others are not the kit's.
TEST(SdlKeys, MouseButtonsMapToTheirVirtualKeys) {
    const std::map<int, int> codes = {{SDL_BUTTON_LEFT, 0x01}, {SDL_BUTTON_RIGHT, 0x02}, {SDL_BUTTON_MIDDLE, 0x04},
                                      {SDL_BUTTON_X1, 0x05},   {SDL_BUTTON_X2, 0x06}};
    for (int button = 0; button < 256; ++button) {
        const auto found = codes.find(button);
        EXPECT_EQ(drawkit::vkOfButton(Uint8(button)), found == codes.end() ? 0 : found->second) << "button " << button;
    }
}
