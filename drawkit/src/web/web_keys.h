// The page's key map: KeyboardEvent.code and MouseEvent.button to virtual-key codes.
#pragma once

#include <string_view>

namespace drawkit {

// The virtual-key code of a physical key by its KeyboardEvent.code; sided modifiers keep their
// side (VK_LSHIFT, ...), and keys the kit does not know give 0.
int vkOfCode(std::string_view code);
// The virtual-key code of a MouseEvent.button (0 left, 1 middle, 2 right), or 0.
int vkOfMouseButton(int button);

}  // namespace drawkit
