// The SDL backend: the real window. The window thread owns every SDL call: it opens the
// window, turns key and focus events into the key table, repaints the canvas with the console
// over it whenever either changed, and asks before the window closes.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "gate.h"
#include "kit.h"
#include "pause.h"
#include "sdl_keys.h"
#include "stats.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kQuestion[] = "Функция main() не завершена. Программа все еще работает. Прервать?    ";
// Continuous drawing is shown at most this often; a pause is shown at once.
constexpr auto kRepaintGap = std::chrono::milliseconds(6);
// Changes and events wake the window thread; with nothing to blink it looks round this seldom
// (for the statistics).
constexpr auto kIdleWait = std::chrono::milliseconds(250);
// A program that only polls keys, drawing nothing, is waiting for a key: after this many
// queries in a row each further one first yields the core for a few milliseconds.
constexpr int kBusyKeyPolls = 100;
constexpr int kBusyKeyPauseMs = 4;

// How long after elapsed (the time since the window opened) the cursor mark next changes phase.
Clock::duration nextBlink(Clock::duration elapsed) {
    constexpr auto half = std::chrono::milliseconds(kCursorHalfPeriodMs);
    return half - elapsed % half;
}

std::int64_t nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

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

// The close dialog runs in a process that SDL forks. Should this process be killed while the
// dialog is open, the dialog goes with it.
std::atomic<bool> forkingDialog{false};
void dialogChildDiesWithParent() {
    if (forkingDialog.load()) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Xlib calls this when the display connection breaks; it must not return. The dialog's process
// inherits it and ends quietly.
pid_t displayOwner = 0;
int displayLost(Display* display) {
    if (::getpid() != displayOwner) ::_exit(1);
    std::fprintf(stderr, "drawkit: lost the connection to the display %s\n", DisplayString(display));
    ::_exit(1);
}

class Window {
  public:
    bool open(int width, int height, bool centred);
    // Asks the window thread to look for changes; forced skips the repaint gap.
    // Only a window thread that waits needs waking; a busy one looks at the flags before it
    // waits again.
    void wake(bool forced) {
        if (forced) {
            forced_.store(true);
        } else if (wakePosted_.load(std::memory_order_relaxed) || wakePosted_.exchange(true)) {
            return;
        } else {
            firstChange_.store(nanoseconds(Clock::now()), std::memory_order_relaxed);
        }
        if (!waiting_.load()) return;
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
    CloseGate gate;
    Pause pause;
    Stats stats;
    int keyPolls = 0;  // key queries since the program last did anything else

  private:
    void run(int width, int height, bool centred);
    void loop();
    void waitForEvents(Clock::duration timeout, bool& close);
    void handle(const SDL_Event& event, bool& close);
    void repaint(bool cursor);
    void confirmClose();
    [[noreturn]] void endProcess(int code) {
        capture_.drain();
        ::_exit(code);
    }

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
    std::atomic<bool> wakePosted_{false};
    std::atomic<bool> forced_{false};
    std::atomic<bool> waiting_{false};  // the window thread waits for events
    std::atomic<std::int64_t> firstChange_{0};
    std::string statsPath_;
    bool exposed_ = true;
    std::uint64_t shownCanvas_ = ~0ull, shownConsole_ = ~0ull;
    bool shownCursor_ = false;
    ConsoleModel shownText_;               // the console as the window shows it
    SDL_Surface* shownSurface_ = nullptr;  // a new surface holds no frame yet
    std::vector<std::uint32_t> frame_;  // for window surfaces of another pixel format
    int width_ = 0, height_ = 0;
    StdoutCapture capture_;
};

Window& window() {
    static Window* const instance = new Window;  // never destroyed, as the kit
    return *instance;
}

bool Window::open(int width, int height, bool centred) {
    if (attempted_) {
        std::fprintf(stderr, "drawkit: the drawing window can be opened only once\n");
        return false;
    }
    attempted_ = true;
    width_ = width;
    height_ = height;
    title_ = programPath();
    thread_ = std::thread([=] { run(width, height, centred); });
    // The font and canvas are made while SDL starts.
    std::string surfaceError;
    const bool surfaces = kit().makeSurfaces(width, height, surfaceError);
    const std::string videoError = started_.get_future().get();
    if (!videoError.empty() || !surfaces) {
        std::fprintf(stderr, "drawkit: %s\n", (videoError.empty() ? surfaceError : videoError).c_str());
        {
            std::lock_guard<std::mutex> lock(kit().canvasMutex);
            kit().canvas.reset();
        }
        go_.set_value(false);
        thread_.join();
        return false;
    }
    std::string captureError;
    const bool captured = capture_.start(
        [this](const char* bytes, std::size_t size) {
            kit().writeConsole(bytes, size);
            wake(false);
        },
        StdoutCapture::Echo::original, captureError);
    if (!captured) std::fprintf(stderr, "drawkit: %s; the window shows no console text\n", captureError.c_str());
    go_.set_value(true);
    return true;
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
        displayOwner = ::getpid();
        XSetIOErrorHandler(displayLost);
        wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd_ >= 0) displayFd_ = ConnectionNumber(info.info.x11.display);
    }
    started_.set_value(std::string());
    if (!go_.get_future().get()) {
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return;
    }
    SDL_ShowWindow(window_);
    loop();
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
    while (SDL_PollEvent(&event)) handle(event, close);
    if (close) return;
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
                case SDL_WINDOWEVENT_SIZE_CHANGED: exposed_ = true; break;
                default: break;
            }
            break;
        default: break;
    }
}

void Window::loop() {
    const Kit& k = kit();
    const auto start = Clock::now();
    auto lastPaint = start - std::chrono::seconds(1);
    auto nextStats = start;
    if (const char* path = SDL_getenv("DRAWKIT_STATS")) statsPath_ = path;
    bool held = false;  // something to show is waiting for the repaint gap
    for (;;) {
        // Waits for an event, a wake-up, the end of the repaint gap or the next change of the
        // blink phase. A change that came while the thread was busy is looked at at once.
        waiting_.store(true);
        Clock::duration timeout = k.textCursor.load() ? nextBlink(Clock::now() - start) : kIdleWait;
        const bool pending = forced_.load() || k.canvasVersion.load() != shownCanvas_ ||
                             k.consoleVersion.load() != shownConsole_;
        if (held && !forced_.load()) {
            timeout = std::clamp<Clock::duration>(lastPaint + kRepaintGap - Clock::now(), Clock::duration::zero(), timeout);
        } else if (pending) {
            timeout = Clock::duration::zero();
        }
        bool close = false;
        waitForEvents(timeout, close);
        waiting_.store(false);
        if (close) confirmClose();

        const auto now = Clock::now();
        if (!statsPath_.empty() && now >= nextStats) {
            stats.write(statsPath_, nanoseconds(now));
            nextStats = now + std::chrono::milliseconds(250);
        }
        wakePosted_.store(false);  // before the versions are read, so no change goes unseen
        const bool forced = forced_.exchange(false);
        const bool cursor = k.textCursor.load() &&
                            cursorPhaseOn(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
        const bool dirty = exposed_ || cursor != shownCursor_ || k.canvasVersion.load() != shownCanvas_ ||
                           k.consoleVersion.load() != shownConsole_;
        held = false;
        if (!dirty) continue;
        if (!forced && !exposed_ && now < lastPaint + kRepaintGap) {
            held = true;
            wakePosted_.store(true);  // no more wake-ups until the gap is over
            continue;
        }
        repaint(cursor);
        lastPaint = now;
    }
}

// The window surface keeps the last frame, so a repaint redraws only the rows where the canvas,
// the console text or the cursor mark changed, and hands only those to the window system.
void Window::repaint(bool cursor) {
    const auto began = Clock::now();
    const std::int64_t changed = firstChange_.exchange(0);  // this repaint shows that change
    Kit& k = kit();
    const Overlay& overlay = *k.overlay;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Uint32 format = surface->format->format;
    const bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
                        surface->w >= width_ && surface->h >= height_;
    const bool whole = exposed_ || surface != shownSurface_;

    ConsoleModel console;
    {
        std::lock_guard<std::mutex> lock(k.consoleMutex);
        shownConsole_ = k.consoleVersion.load();
        console = k.console;
    }
    int top = 0, bottom = 0;
    if (whole) {
        bottom = height_;
    } else {
        const auto widenToRow = [&](int r) { widenRows(top, bottom, overlay.band(r).first, overlay.band(r).second); };
        for (int r = 0; r < kConsoleRows; ++r)
            if (std::memcmp(console.cells[r], shownText_.cells[r], kConsoleColumns) != 0) widenToRow(r);
        const bool moved = console.row != shownText_.row || console.column != shownText_.column;
        if (shownCursor_ && (!cursor || moved)) widenToRow(shownText_.row);
        if (cursor && (!shownCursor_ || moved)) widenToRow(console.row);
    }

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::uint32_t* pixels;
    int stride;
    if (direct) {
        pixels = static_cast<std::uint32_t*>(surface->pixels);
        stride = surface->pitch / 4;
    } else {
        frame_.resize(std::size_t(width_) * height_);
        pixels = frame_.data();
        stride = width_;
    }
    {
        k.canvasWanted.store(true);
        std::lock_guard<std::mutex> lock(k.canvasMutex);
        k.canvasWanted.store(false);
        shownCanvas_ = k.canvasVersion.load();
        widenRows(top, bottom, k.dirtyTop, k.dirtyBottom);
        k.dirtyTop = k.dirtyBottom = 0;
        top = std::max(top, 0);
        bottom = std::min(bottom, height_);
        const std::uint32_t* from = k.canvas->pixels();
        const int fromStride = k.canvas->stride();
        for (int y = top; y < bottom; ++y)
            std::memcpy(pixels + std::size_t(y) * stride, from + std::size_t(y) * fromStride, std::size_t(width_) * 4);
    }
    overlay.draw(pixels, stride, console, cursor, top, bottom);
    if (!direct && top < bottom)
        SDL_ConvertPixels(std::min(width_, surface->w), std::min(bottom, surface->h) - top, SDL_PIXELFORMAT_RGB888,
                          pixels + std::size_t(top) * stride, stride * 4, format,
                          static_cast<char*>(surface->pixels) + std::size_t(top) * surface->pitch, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (top < bottom) {
        const SDL_Rect rows{0, top, width_, bottom - top};
        SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
    }
    shownText_ = console;
    shownCursor_ = cursor;
    shownSurface_ = surface;
    exposed_ = false;
    stats.record(nanoseconds(began), nanoseconds(Clock::now()), changed);
}

void Window::confirmClose() {
    gate.hold();
    kit().keys.releaseAll();
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 window_, title_.c_str(), kQuestion, 2, buttons, nullptr};
    int choice = 0;
    static const bool registered = ::pthread_atfork(nullptr, nullptr, dialogChildDiesWithParent) == 0;
    forkingDialog = registered;
    const int shown = SDL_ShowMessageBox(&box, &choice);
    forkingDialog = false;
    if (shown != 0) {
        // The user asked to close, and cannot be asked to confirm: the run ends, unconfirmed.
        std::fprintf(stderr, "drawkit: cannot ask to confirm the close (%s)\n", SDL_GetError());
        endProcess(1);
    }
    if (choice == 1) endProcess(0);
    SDL_FlushEvent(SDL_QUIT);
    exposed_ = true;
    gate.release();
    // Takes the keyboard back from the dialog, also where no window manager gives it.
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

}  // namespace

namespace backend {

bool open(int width, int height, bool centred) { return window().open(width, height, centred); }

void enter(const Call& call) {
    Window& w = window();
    w.gate.pass();
    if (call.op != Op::key) w.keyPolls = 0;
}

void changed() { window().wake(false); }

void sleep(int milliseconds) {
    Window& w = window();
    const auto began = Clock::now();
    w.wake(true);
    w.pause(milliseconds);
    w.stats.pausedNs.fetch_add(nanoseconds(Clock::now()) - nanoseconds(began), std::memory_order_relaxed);
    w.stats.sleeps.fetch_add(1, std::memory_order_relaxed);
}

std::uint16_t key(int vk) {
    if (++window().keyPolls > kBusyKeyPolls) std::this_thread::sleep_for(std::chrono::milliseconds(kBusyKeyPauseMs));
    return kit().keys.query(vk);
}

void fail(const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message);
    ::_exit(1);
}

}  // namespace backend
}  // namespace drawkit
