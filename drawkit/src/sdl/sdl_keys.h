// The SDL backend's key map.
#pragma once

#include <SDL_scancode.h>

namespace drawkit {

// The virtual-key code of a physical key; sided modifiers keep their side (VK_LSHIFT, ...), and
// keys the kit does not know give 0.
int vkOf(SDL_Scancode code);

}  // namespace drawkit
