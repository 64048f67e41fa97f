#include "sdl/sdl_x11.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/present.h"

namespace drawkit {
namespace {

std::atomic<Display*> windowDisplay{nullptr};
WindowEvents* displayEvents = nullptr;  // the events of the window on windowDisplay

// Xlib calls these from the window thread: the connection broke, or the display refused a
// request (another program destroyed the window, say). Neither returns into Xlib for the
// connection the window lives on.
int displayLost(Display* display) {
    displayEvents->lost(std::string("lost the connection to the display ") + DisplayString(display));
    return 0;  // not reached
}

int displayRefused(Display* display, XErrorEvent* error) {
    // SDL sends its wake-up messages over a second connection, to a window that may be gone by
    // the time the server reads them (a dialog just answered): nothing is lost.
    if (display != windowDisplay.load()) return 0;
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char reason[320];
    std::snprintf(reason, sizeof reason,
                  "the drawing window's display refused a request (%s, request %d.%d, resource 0x%lx)", text,
                  int(error->request_code), int(error->minor_code), error->resourceid);
    displayEvents->lost(reason);
    return 0;  // not reached
}

}  // namespace

bool X11Link::link(SDL_Window* window, WindowEvents& events) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    events_ = &events;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    displayEvents = &events;
    windowDisplay = display_;
    previousLost_ = XSetIOErrorHandler(displayLost);
    previousRefused_ = XSetErrorHandler(displayRefused);
    frameExtents_ = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window destroyed by another client
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) displayFd_ = ConnectionNumber(display_);
    return true;
}

void X11Link::unlink() {
    if (!display_) return;
    XSetIOErrorHandler(previousLost_);
    XSetErrorHandler(previousRefused_);
    windowDisplay = nullptr;
    displayEvents = nullptr;
    if (wakeFd_ >= 0) ::close(wakeFd_);
    *this = X11Link();
}

double X11Link::resourceDpi() const { return display_ ? drawkit::resourceDpi(XResourceManagerString(display_)) : 0; }

void X11Link::handle(const XEvent& x) {
    if (x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == frameExtents_)
        events_->screenChanged();
    if (x.type == DestroyNotify && x.xdestroywindow.window == window_)
        events_->lost("the drawing window was destroyed by another program");
}

void X11Link::wait(std::chrono::steady_clock::duration timeout) {
    pollfd fds[2] = {{displayFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    if (::ppoll(fds, 2, &wait, nullptr) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count;
        if (::read(wakeFd_, &count, sizeof count) < 0) count = 0;
    }
}

void X11Link::wake() {
    const std::uint64_t one = 1;
    const ssize_t written = ::write(wakeFd_, &one, sizeof one);  // fails only when full: awake
    (void)written;
}

}  // namespace drawkit
