// The kit's own dialog in a second SDL window, which the core's dialog loop runs
// (core/dialog_window.h): SDL's own message box needs core X fonts (or zenity on Wayland), which a
// bare system lacks; this one needs only the kit's font.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "core/dialog_window.h"

namespace drawkit {

// The dialog's window, modal to parent and centred over it (with no parent, centred on the
// display), for runDialog() and askInDialog() on the thread that owns SDL video. It cannot be
// made where SDL video is not started, or runs on a driver with no display. Events that belong
// to other windows (and SDL_QUIT, and events of no window) go to other as they come. The caller
// gives the focus back to the parent.
OpenDialog dialogOver(SDL_Window* parent, std::function<void(const SDL_Event&)> other);

// A kit failure's box: the text with OK, centred on the display, where SDL's video starts on a
// real display and a font is found. Returns when answered, or at once; stops SDL's video again.
// It is as large as the display's density asks, from its X resources' Xft.dpi or GDK_SCALE, as
// the drawing window is.
void showFailureDialog(const std::string& title, const std::string& text);

}  // namespace drawkit
