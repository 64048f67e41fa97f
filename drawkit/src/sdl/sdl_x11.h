// What the SDL platform does on X11 beneath SDL: the display connection's errors, the drawing
// window's frame and its destruction by another client, and the wait on the connection with a
// wake-up of the kit's own (one write, where an SDL event sent from another thread costs a
// display round).
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>

#include "core/platform.h"

namespace drawkit {

class X11Link {
  public:
    X11Link() = default;

    // Links to the window's X11 side; false where it is not on X11 (nothing is linked then). From
    // then on a broken connection, or a request the display refuses, ends the run through
    // events.lost().
    bool link(SDL_Window* window, WindowEvents& events);
    // Undoes link(): Xlib's handlers as they were, no display taken for the window's, no wake-up.
    void unlink();
    // The Xft.dpi the display's resources set, or 0.
    double resourceDpi() const;
    // An X event that came as an SDL_SYSWMEVENT: a new frame is a changed screen, the window
    // destroyed by another client ends the run.
    void handle(const XEvent& event);

    // Whether wait() and wake() work (X11, and an eventfd).
    bool waits() const { return wakeFd_ >= 0; }
    // Waits up to timeout for the connection to have input, or for wake().
    void wait(std::chrono::steady_clock::duration timeout);
    void wake();

  private:
    WindowEvents* events_ = nullptr;
    Display* display_ = nullptr;
    ::Window window_ = 0;
    Atom frameExtents_ = 0;  // _NET_FRAME_EXTENTS
    int displayFd_ = -1, wakeFd_ = -1;
    XIOErrorHandler previousLost_ = nullptr;
    XErrorHandler previousRefused_ = nullptr;
};

}  // namespace drawkit
