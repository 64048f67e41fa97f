// The SDL backend's key map: keys and mouse buttons.
#pragma once

#include <SDL_scancode.h>
#include <SDL_stdinc.h>

namespace drawkit {

// The virtual-key code of a physical key; sided modifiers keep their side (VK_LSHIFT, ...), and
// keys the kit does not know give 0.
int vkOf(SDL_Scancode code);
// The virtual-key code of a mouse button (SDL_BUTTON_LEFT, ...), or 0 for one the kit does not know.
int vkOfButton(Uint8 button);

}  // namespace drawkit
