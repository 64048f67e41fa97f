// A small modal dialog that the kit draws itself in a second SDL window: a message and a row of
// buttons. SDL's own message box needs core X fonts (or zenity on Wayland), which a bare system
// lacks; this one needs only the kit's font.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <string>

#include "core/dialog.h"

namespace drawkit {

class Font;

// Shows the dialog and runs its own event loop until it is answered; returns the chosen button's
// index, or -1 with the reason in error when it cannot be shown (also where SDL video is not
// started, or runs on a driver with no display). The dialog is modal to parent and centred over
// it; with no parent, centred on the display. Call it on the thread that owns SDL video. Events
// that belong to other windows (and SDL_QUIT, and events of no window) are handed to other as
// they come. The dialog window is gone when this returns; the caller gives the focus back to the
// parent. scale is the screen's dense factor (a whole number, 1 on an ordinary screen): the
// dialog is drawn that many times as large, its layout and font alike. With cancelled, the
// dialog also ends, unanswered, with kDialogCancelled once *cancelled is true (set from any
// thread, then an SDL event pushed to wake the loop; it looks every 50 ms anyway).
constexpr int kDialogCancelled = -2;
int runDialog(const DialogRequest& request, SDL_Window* parent, const Font& font,
              const std::function<void(const SDL_Event&)>& other, std::string& error, int scale = 1,
              const std::atomic<bool>* cancelled = nullptr);

// A kit failure's box: the text with OK, centred on the display, where SDL's video starts on a
// real display and a font is found. Returns when answered, or at once; stops SDL's video again.
// It is as large as the display's density asks, from its X resources' Xft.dpi or GDK_SCALE, as
// the drawing window is.
void showFailureDialog(const std::string& title, const std::string& text);

}  // namespace drawkit
