// The kit's own dialog (core/dialog.h) run by the core in a window a platform supplies, where the
// system has no box of its own the kit can use (sdl/, web/): the platform makes the window, hands
// its events in and copies the picture to it; the core lays the dialog out, paints it with the
// system's painter (dialog::Image), maps its keys and runs its loop.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/dialog.h"
#include "core/platform.h"

namespace drawkit {

class Font;

// What a dialog window hands the loop, on the thread that runs it. Inputs after the dialog ended
// count for nothing: the first answer stands.
class DialogEvents {
  public:
    // A key pressed (not let go), as its virtual-key code: Enter and Space answer the focused
    // button, Escape the cancel button, Tab (Shift+Tab backward), Left and Right move the focus.
    virtual void key(int vk, bool shift, bool repeat) = 0;
    // The left button over the dialog's picture, in its pixels.
    virtual void pointerDown(int x, int y) = 0;
    virtual void pointerMoved(int x, int y) = 0;
    virtual void pointerUp(int x, int y) = 0;
    // The dialog window's own close button.
    virtual void closeClicked() = 0;
    // The window lost its picture, or was shown again.
    virtual void exposed() = 0;
    // A button chosen through a control of the platform's own (the page's button over its
    // picture, for screen readers): as a click in its middle.
    virtual void chosen(int button) = 0;
    // Answered or cancelled: a window may leave the events still waiting where they are.
    virtual bool ended() const = 0;

  protected:
    ~DialogEvents() = default;
};

// A platform's window for the dialog, made shown and with the keyboard; gone when destroyed.
class DialogWindow {
  public:
    virtual ~DialogWindow() = default;
    // Shows the dialog's picture, as large as its layout: rows of stride bytes, a pixel in a
    // native-endian 32-bit word 0x00RRGGBB.
    virtual void blit(const unsigned char* pixels, int stride) = 0;
    // The focus is on button now (before the first wait too).
    virtual void focused(int button) { (void)button; }
    // Waits up to timeout for events, or until woken, and hands the dialog window's to events and
    // the others to the platform's own handling.
    virtual void wait(std::chrono::milliseconds timeout, DialogEvents& events) = 0;
};

// Makes the window for request laid out as layout; null, with the reason in error, when it
// cannot.
using OpenDialog =
    std::function<std::unique_ptr<DialogWindow>(const DialogRequest& request, const dialog::Layout& layout,
                                                std::string& error)>;

constexpr int kDialogCancelled = -2;

// Shows request in a window that open makes, laid out and drawn with font scale times as large as
// on an ordinary screen (a dense screen's whole factor), and runs it until it is answered: the
// chosen button's index; -1 with the reason in error when it cannot be shown; kDialogCancelled,
// unanswered, once *cancelled is true (looked at after every wait, which is at most 50 ms: set it
// from any thread, then wake the wait). idle runs after each wait. The window is gone when this
// returns.
int runDialog(const DialogRequest& request, const Font& font, int scale, const OpenDialog& open,
              const std::atomic<bool>* cancelled, const std::function<void()>& idle, std::string& error);

// The close question (Platform::ask) in the kit's own dialog: OK, the default, and Cancel.
Answer askInDialog(const Question& question, int scale, const OpenDialog& open, const std::function<void()>& idle,
                   std::string& error);

}  // namespace drawkit
