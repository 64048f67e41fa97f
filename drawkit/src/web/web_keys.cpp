/*
 * Translates the browser's physical key names and mouse button numbers to virtual-key codes, with
 * 0 for what has none. Key names are tried by pattern first (letters, digits, then numbered
 * function and numpad keys), and what no pattern settles is looked up by its exact name in a
 * table. Nothing is kept between calls.
 */
#include "web/web_keys.h"

#include <iterator>
#include <utility>

#include "drawkit/drawkit.h"

namespace drawkit {
namespace {

// The keys whose code names no letter, digit or numbered key.
constexpr std::pair<std::string_view, int> kNamed[] = {
    {"Enter", VK_RETURN}, {"NumpadEnter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Backspace", VK_BACK},
    {"Tab", VK_TAB}, {"Space", VK_SPACE}, {"CapsLock", VK_CAPITAL}, {"Pause", VK_PAUSE},
    {"ScrollLock", VK_SCROLL}, {"NumLock", VK_NUMLOCK}, {"Insert", VK_INSERT}, {"Delete", VK_DELETE},
    {"Home", VK_HOME}, {"End", VK_END}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
    {"ArrowLeft", VK_LEFT}, {"ArrowRight", VK_RIGHT}, {"ArrowUp", VK_UP}, {"ArrowDown", VK_DOWN},
    {"NumpadMultiply", VK_MULTIPLY}, {"NumpadAdd", VK_ADD}, {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE},
    {"ShiftLeft", VK_LSHIFT}, {"ShiftRight", VK_RSHIFT}, {"ControlLeft", VK_LCONTROL},
    {"ControlRight", VK_RCONTROL}, {"AltLeft", VK_LMENU}, {"AltRight", VK_RMENU},
    // The Windows keys: MetaLeft/MetaRight, OSLeft/OSRight in older browsers.
    {"MetaLeft", VK_LWIN}, {"MetaRight", VK_RWIN}, {"OSLeft", VK_LWIN}, {"OSRight", VK_RWIN},
    {"ContextMenu", VK_APPS}, {"PrintScreen", VK_SNAPSHOT},
    // The punctuation keys by their place on a US keyboard, as Windows names them.
    {"Semicolon", VK_OEM_1}, {"Equal", VK_OEM_PLUS}, {"Comma", VK_OEM_COMMA}, {"Minus", VK_OEM_MINUS},
    {"Period", VK_OEM_PERIOD}, {"Slash", VK_OEM_2}, {"Backquote", VK_OEM_3}, {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5}, {"BracketRight", VK_OEM_6}, {"Quote", VK_OEM_7}, {"IntlBackslash", VK_OEM_102},
};

// The number after prefix in code, if code is prefix and then only digits.
bool numbered(std::string_view code, std::string_view prefix, int& number) {
    // A bare prefix such as "F" has no number and fails here.
    if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return false;
    number = 0;
    for (const char c : code.substr(prefix.size())) {
        // Testing before the multiplication keeps the number at 999 or less, so a long run of
        // digits cannot overflow: "F1234" is refused at the 4, when number is 123. On failure
        // number may hold a partial value, so callers read it only after true.
        if (c < '0' || c > '9' || number > 99) return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

}  // namespace

int vkOfCode(std::string_view code) {
    int n = 0;
    // Virtual-key codes of letters and digits equal their ASCII characters: "KeyA" gives 65.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    // A numbered name is settled here, in range or not: "F5" gives VK_F1 + 4, "F25" gives 0.
    if (numbered(code, "F", n)) return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
    // "Numpad7" matches, while "NumpadAdd" fails at its A and goes on to the table.
    if (numbered(code, "Numpad", n)) return n <= 9 ? VK_NUMPAD0 + n : 0;
    if (code == "NumpadComma") return VK_SEPARATOR;
    for (const auto& [name, vk] : kNamed)
        if (name == code) return vk;
    return 0;
}

int vkOfMouseButton(int button) {
    switch (button) {
        case 0: return VK_LBUTTON;
        case 1: return VK_MBUTTON;
        case 2: return VK_RBUTTON;
        // Further buttons, such as back (3) and forward (4), have no code here.
        default: return 0;
    }
}

}  // namespace drawkit
