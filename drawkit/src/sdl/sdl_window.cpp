// The SDL backend: the real window. The window thread owns every SDL call: it opens the
// window, turns key and focus events into the key table, repaints the canvas with the console
// over it whenever either changed, and asks before the window closes.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/capture.h"
#include "core/gate.h"
#include "core/kit.h"
#include "core/pace.h"
#include "core/parking.h"
#include "core/pause.h"
#include "core/picture.h"
#include "core/present.h"
#include "sdl/sdl_dialog.h"
#include "sdl/sdl_keys.h"
#include "core/stats.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kQuestion[] = "Функция main() не завершена. Программа все еще работает. Прервать?    ";
std::int64_t nanoseconds(Clock::time_point t) { return Pace::nanoseconds(t); }

std::string programPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string("drawkit");
}

// Starts SDL's video on a real display. Without one, SDL would fall back to its off-screen
// driver, and the program would run unseen for ever.
bool startVideo(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM end the process as usual
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_getenv("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = std::string("cannot start the video driver: ") + SDL_GetError();
        return false;
    }
    std::string tried;
    for (const char* driver : {"x11", "wayland"}) {
        const char* display = SDL_getenv(driver[0] == 'x' ? "DISPLAY" : "WAYLAND_DISPLAY");
        if (!display || !*display) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        tried += std::string(tried.empty() ? "" : "; ") + driver + " on " + display + ": " + SDL_GetError();
    }
    error = tried.empty() ? "no display to open the drawing window on (DISPLAY and WAYLAND_DISPLAY are not set)"
                          : "cannot open the display (" + tried + ")";
    return false;
}

// Xlib calls these from the window thread: the connection broke, or the display refused a
// request (another program destroyed the window, say). Neither returns into Xlib for the
// connection the window lives on.
int displayLost(Display* display);
int displayRefused(Display* display, XErrorEvent* error);
std::atomic<Display*> windowDisplay{nullptr};

class Window {
  public:
    bool open(int width, int height, bool centred);
    // Hands over what the program wrote to stdout, then ends the process at once.
    [[noreturn]] void endProcess(int code) {
        capture_.finish();
        ::_exit(code);
    }
    // At exit: keeps the window thread out of the window system while the libraries it uses
    // end. Waits a second at most for it.
    void park();
    CloseGate gate;
    Pause pause;
    Stats stats;

  private:
    void run(int width, int height, bool centred);
    void loop();
    void waitForEvents(Clock::duration timeout, bool& close);
    void handle(const SDL_Event& event, bool& close);
    void repaint(bool cursor);
    void confirmClose();
    void wake();
    // Sets the size the window shows the canvas at, with the frame round it known so far, and
    // again once the window manager has framed it.
    void fit(const Frame& frame);
    void refit();

    bool attempted_ = false;
    std::thread thread_;
    std::promise<std::string> started_;  // empty when the window exists
    std::promise<bool> go_;              // false: the canvas could not be made
    std::string title_;
    SDL_Window* window_ = nullptr;
    Uint32 wakeEvent_ = 0;
    // On X11 the window thread waits on the display connection and on wakeFd_ itself: waking
    // it is one write, where an SDL event sent from the program thread costs a display round.
    int displayFd_ = -1;
    int wakeFd_ = -1;
    ::Window xWindow_ = 0;  // the drawing window's X11 id, 0 elsewhere
    Parking parking_;
    Picture picture_;
    SDL_Surface* shownSurface_ = nullptr;  // a new surface holds no frame yet
    std::vector<std::uint32_t> frame_;  // for window surfaces of another pixel format
    int width_ = 0, height_ = 0;              // of the canvas
    int shownWidth_ = 0, shownHeight_ = 0;    // of the picture in the window
    struct {
        double user = 0;  // DRAWKIT_SCALE, or 0
        int dense = 1;    // what a dense screen asks for
        bool centred = true;
    } fit_;
    Atom frameExtents_ = 0;  // X11's _NET_FRAME_EXTENTS
    StdoutCapture capture_;
};

Window& window() {
    static Window* const instance = new Window;  // never destroyed, as the kit
    return *instance;
}

int displayLost(Display* display) {
    std::fprintf(stderr, "drawkit: lost the connection to the display %s\n", DisplayString(display));
    window().endProcess(1);
}

int displayRefused(Display* display, XErrorEvent* error) {
    // SDL sends its wake-up messages over a second connection, to a window that may be gone by
    // the time the server reads them (a dialog just answered): nothing is lost.
    if (display != windowDisplay.load()) return 0;
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "drawkit: the drawing window's display refused a request (%s, request %d.%d, resource 0x%lx)\n",
                 text, int(error->request_code), int(error->minor_code), error->resourceid);
    window().endProcess(1);
}

bool Window::open(int width, int height, bool centred) {
    if (attempted_) {
        report("the drawing window can be opened only once");
        return false;
    }
    attempted_ = true;
    width_ = width;
    height_ = height;
    title_ = programPath();
    thread_ = std::thread([=] { run(width, height, centred); });
    // Returning from main or exit() ends the libraries under a window thread that may be inside
    // one of them; this runs first (after the stdout capture hands its text over).
    static const bool parks = std::atexit([] { window().park(); }) == 0;
    (void)parks;
    // The font and canvas are made while SDL starts.
    std::string surfaceError;
    const bool surfaces = kit().makeSurfaces(width, height, surfaceError);
    const std::string videoError = started_.get_future().get();
    if (!videoError.empty() || !surfaces) {
        report((videoError.empty() ? surfaceError : videoError).c_str());
        kit().handoff.install(nullptr);
        go_.set_value(false);
        thread_.join();
        return false;
    }
    std::string captureError;
    const bool captured = capture_.start(
        [](const char* bytes, std::size_t size) { kit().writeConsole(bytes, size); }, StdoutCapture::Echo::original,
        captureError);
    if (!captured) std::fprintf(stderr, "drawkit: %s; the window shows no console text\n", captureError.c_str());
    go_.set_value(true);
    return true;
}

void Window::park() {
    if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
    parking_.ask([this] { wake(); });
}

void Window::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        const ssize_t written = ::write(wakeFd_, &one, sizeof one);  // fails only when full: awake
        (void)written;
        return;
    }
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

void Window::run(int width, int height, bool centred) {
    std::string error;
    if (!startVideo(error)) {
        started_.set_value(error);
        return;
    }
    const int where = centred ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    window_ = SDL_CreateWindow(title_.c_str(), where, where, width, height, SDL_WINDOW_HIDDEN);
    if (!window_) {
        started_.set_value(std::string("cannot make the drawing window: ") + SDL_GetError());
        SDL_Quit();
        return;
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        windowDisplay = info.info.x11.display;
        XSetIOErrorHandler(displayLost);
        XSetErrorHandler(displayRefused);
        xWindow_ = info.info.x11.window;
        frameExtents_ = XInternAtom(info.info.x11.display, "_NET_FRAME_EXTENTS", False);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window destroyed by another client
        wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd_ >= 0) displayFd_ = ConnectionNumber(info.info.x11.display);
    }
    kit().handoff.setWake([this] { wake(); });
    started_.set_value(std::string());
    if (!go_.get_future().get()) {
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return;
    }
    // The size it shows at: first as the screen's usable area allows without a frame, then again
    // with the frame the window manager put round it, once that is known.
    std::string scaleError;
    const double user = userScale(SDL_getenv("DRAWKIT_SCALE"), scaleError);
    if (!scaleError.empty()) std::fprintf(stderr, "drawkit: %s\n", scaleError.c_str());
    const int dense = denseScale(info.subsystem == SDL_SYSWM_X11 ? resourceDpi(XResourceManagerString(info.info.x11.display)) : 0,
                                 SDL_getenv("GDK_SCALE"));
    fit_ = {user, dense, centred};
    fit(Frame{});
    SDL_ShowWindow(window_);
    refit();
    loop();
}

void Window::refit() {
    Frame frame;
    if (!fit_.user && SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0)
        fit(frame);
}

void Window::fit(const Frame& frame) {
    const double user = fit_.user;
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
    const ScreenArea usable{bounds.x, bounds.y, bounds.w, bounds.h};
    const double scale = user ? user : fitScale(width_, height_, frame, usable, fit_.dense);
    const int shownWidth = presentedSize(width_, scale), shownHeight = presentedSize(height_, scale);
    if (shownWidth == shownWidth_ && shownHeight == shownHeight_) return;
    shownWidth_ = shownWidth;
    shownHeight_ = shownHeight;
    SDL_SetWindowSize(window_, shownWidth_, shownHeight_);
    if (fit_.centred && usable.width > 0) {
        const ScreenArea at = centredIn(usable, shownWidth_, shownHeight_, frame);
        SDL_SetWindowPosition(window_, at.x, at.y);
    }
    picture_.resize(kit(), shownWidth_, shownHeight_);
}

// Handles the events that are waiting, then waits up to timeout for more or for a wake-up.
void Window::waitForEvents(Clock::duration timeout, bool& close) {
    SDL_Event event;
    if (displayFd_ < 0) {  // wake-ups come as SDL events
        if (SDL_WaitEventTimeout(&event, int(std::chrono::ceil<std::chrono::milliseconds>(timeout).count()))) {
            do handle(event, close);
            while (SDL_PollEvent(&event));
        }
        return;
    }
    // Events read from the connection during the last repaint wait in the client's queue.
    bool any = false;
    while (SDL_PollEvent(&event)) {
        handle(event, close);
        any = true;
    }
    if (any || close) return;
    pollfd fds[2] = {{displayFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    if (::ppoll(fds, 2, &wait, nullptr) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count;
        if (::read(wakeFd_, &count, sizeof count) < 0) count = 0;
    }
    while (SDL_PollEvent(&event)) handle(event, close);
}

void Window::handle(const SDL_Event& event, bool& close) {
    KeyTable& keys = kit().keys;
    switch (event.type) {
        case SDL_KEYDOWN: keys.press(vkOf(event.key.keysym.scancode)); break;
        case SDL_KEYUP: keys.release(vkOf(event.key.keysym.scancode)); break;
        case SDL_QUIT: close = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: close = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: keys.releaseAll(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED: picture_.invalidate(); break;
                default: break;
            }
            break;
        case SDL_SYSWMEVENT: {
            if (event.syswm.msg->subsystem != SDL_SYSWM_X11) break;
            const XEvent& x = event.syswm.msg->msg.x11.event;
            if (x.type == PropertyNotify && x.xproperty.window == xWindow_ && x.xproperty.atom == frameExtents_) refit();
            if (x.type == DestroyNotify && x.xdestroywindow.window == xWindow_) {
                std::fprintf(stderr, "drawkit: the drawing window was destroyed by another program\n");
                endProcess(1);
            }
            break;
        }
        default: break;
    }
}

void Window::loop() {
    Pace pace(kit(), stats);
    for (;;) {
        // Waits for an event, a wake-up, the end of a repaint gap or the next blink phase.
        bool close = false;
        waitForEvents(pace.beginWait(), close);
        kit().handoff.endWait();
        parking_.parkIfAsked();
        if (close) confirmClose();
        bool cursor = false;
        if (pace.due(picture_, cursor)) repaint(cursor);
    }
}

// The window surface keeps the last frame, so a repaint redraws only the rows where the canvas,
// the console text or the cursor mark changed, and hands only those to the window system.
void Window::repaint(bool cursor) {
    const auto began = Clock::now();
    Kit& k = kit();
    const std::int64_t changed = k.handoff.beginRepaint();  // this repaint shows that change
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Uint32 format = surface->format->format;
    const bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
                        surface->w >= shownWidth_ && surface->h >= shownHeight_;
    if (surface != shownSurface_) picture_.invalidate();

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::uint32_t* pixels;
    int stride;
    if (direct) {
        pixels = static_cast<std::uint32_t*>(surface->pixels);
        stride = surface->pitch / 4;
    } else {
        frame_.resize(std::size_t(shownWidth_) * shownHeight_);
        pixels = frame_.data();
        stride = shownWidth_;
    }
    const Handoff::Rows rows = picture_.compose(k, cursor, pixels, stride);
    if (!direct && rows.first < rows.last)
        SDL_ConvertPixels(std::min(shownWidth_, surface->w), std::min(rows.last, surface->h) - rows.first,
                          SDL_PIXELFORMAT_RGB888, pixels + std::size_t(rows.first) * stride, stride * 4, format,
                          static_cast<char*>(surface->pixels) + std::size_t(rows.first) * surface->pitch,
                          surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rows.first < rows.last) {
        const SDL_Rect band{0, rows.first, shownWidth_, rows.last - rows.first};
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }
    shownSurface_ = surface;
    stats.record(nanoseconds(began), nanoseconds(Clock::now()), changed);
}

void Window::confirmClose() {
    gate.hold();
    kit().keys.releaseAll();
    DialogRequest request;
    request.parent = window_;
    request.title = title_;
    request.message = kQuestion;
    request.buttons = {"OK", "Cancel"};
    request.defaultButton = 0;
    request.cancelButton = 1;
    std::string error;
    const int choice = runDialog(request, *kit().font, [&](const SDL_Event& event) {
        // The drawing window stays painted; its keys and further close requests are ignored.
        bool again = false;
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_SYSWMEVENT) handle(event, again);
        if (picture_.stale(picture_.cursorShown())) repaint(picture_.cursorShown());
    }, error);
    if (choice < 0) {
        // The user asked to close, and cannot be asked to confirm: the run ends, unconfirmed.
        std::fprintf(stderr, "drawkit: cannot ask to confirm the close (%s)\n", error.c_str());
        endProcess(1);
    }
    if (choice == 0) endProcess(0);
    SDL_FlushEvent(SDL_QUIT);
    kit().keys.releaseAll();
    picture_.invalidate();
    gate.release();
    // Takes the keyboard back from the dialog, also where no window manager gives it.
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

// A kit failure where a display exists: the reasons and the message in a box, answered by OK.
void showFailure(const char* message) {
    std::string error;
    if (!startVideo(error)) return;
    auto font = Font::find(error);
    if (font) {
        DialogRequest request;
        request.title = programPath();
        request.message = reported() + message;
        request.buttons = {"OK"};
        runDialog(request, *font, [](const SDL_Event&) {}, error);
    }
    SDL_Quit();
}

}  // namespace

namespace backend {

bool open(int width, int height, bool centred) { return window().open(width, height, centred); }

void enter(const Call& call) {
    window().gate.pass();
    if (call.op == Op::sleep) window().stats.pauseBegins(nanoseconds(Clock::now()));
}

void sleep(int milliseconds) {
    Window& w = window();
    const auto began = Clock::now();
    w.pause(milliseconds);
    w.stats.paused(milliseconds, nanoseconds(Clock::now()) - nanoseconds(began));
}

void idle(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::uint16_t key(int vk) { return kit().keys.query(vk); }

void fail(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    showFailure(message);
    window().endProcess(1);
}

}  // namespace backend
}  // namespace drawkit
