// The SDL backend's key map: keys and mouse buttons.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <SDL_stdinc.h>

namespace drawkit {

// The virtual-key code of a physical key; sided modifiers keep their side (VK_LSHIFT, ...), and
// keys the kit does not know give 0.
int vkOf(SDL_Scancode code);
// The virtual-key code of the key the keyboard's layout gives (its keycode), where what the key
// means counts rather than where it is; 0 for keys the kit does not know.
int vkOfKey(SDL_Keycode key);
// The virtual-key code of a mouse button (SDL_BUTTON_LEFT, ...), or 0 for one the kit does not know.
int vkOfButton(Uint8 button);

}  // namespace drawkit
