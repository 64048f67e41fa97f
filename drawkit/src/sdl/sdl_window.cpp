// The SDL window platform: the drawing window on X11 or Wayland, its events, its surface and the
// close question in the kit's own dialog. Only SDL's calls (what it does on X11 beneath SDL is
// sdl_x11.cpp's); the window thread that makes them is the core's (core/window_thread.h).
//
// What it cannot do: run on macOS, whose windows and events belong to the process's main thread,
// where the program runs; the kit's window thread is another (X11 and Wayland accept that).
// On Wayland the compositor places windows: the centring asked of SDL_SetWindowPosition is not
// done, and the screen's density comes from GDK_SCALE alone, with no Xft.dpi to read.
// Keys count only while the window has the focus, from SDL's events; losing it releases them.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/cp1251.h"
#include "core/environment.h"
#include "core/platform.h"
#include "sdl/sdl_audio.h"
#include "sdl/sdl_dialog.h"
#include "sdl/sdl_keys.h"
#include "sdl/sdl_video.h"
#include "sdl/sdl_x11.h"

namespace drawkit {
namespace {

class SdlPlatform final : public Platform {
  public:
    std::string programPath() override { return drawkit::programPath(); }

    std::string start(int width, int height, bool centred, const std::string& title, WindowEvents& events) override;
    void abandon() override {
        x11_.unlink();
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    Screen screen() override;
    void resize(int width, int height, const ScreenArea* at) override {
        SDL_SetWindowSize(window_, width, height);
        if (at) SDL_SetWindowPosition(window_, at->x, at->y);
    }
    void show() override {
        SDL_ShowWindow(window_);
        SDL_StartTextInput();  // typed text comes as SDL_TEXTINPUT from here on
        shown_ = true;
    }

    void wait(std::chrono::steady_clock::duration timeout) override;
    void wake() override;
    Surface surface(int width, int height) override;
    void present(const Pixels& picture, int first, int last) override;
    Answer ask(const Question& question, std::string& error) override;
    void cancelAsk() override;
    void showFailure(const Question& failure) override { showFailureDialog(failure.title, failure.text); }
    bool playSound(const Sound* sound, std::string& error) override { return audio_.play(sound, error); }

  private:
    void handle(const SDL_Event& event);
    void button(const SDL_MouseButtonEvent& event);
    void focusGained();

    // A press over the window while it had no keyboard focus: it counts if the focus comes soon
    // after, as when the window manager gives the focus to the window clicked.
    struct Click {
        int vk = 0;
        Uint32 at = 0;
        bool released = false;
    };
    static constexpr Uint32 kFocusClickMs = 500;

    WindowEvents* events_ = nullptr;
    SDL_Window* window_ = nullptr;
    Uint32 wakeEvent_ = 0;  // wakes the window thread where x11_ cannot, and the close question
    X11Link x11_;
    int dense_ = 1;
    bool shown_ = false;  // a window manager frames the window once it is shown
    SDL_Surface* shownSurface_ = nullptr;  // a new surface holds no picture yet
    SDL_Surface* lent_ = nullptr;  // the surface lent for the repaint under way, locked
    Click click_;
    SdlAudio audio_;
};

std::string SdlPlatform::start(int width, int height, bool centred, const std::string& title,
                               WindowEvents& events) {
    events_ = &events;
    std::string error;
    if (!startVideo(error)) return error;
    const int where = centred ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    window_ = SDL_CreateWindow(title.c_str(), where, where, width, height, SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = std::string("cannot make the drawing window: ") + SDL_GetError();
        SDL_Quit();
        return error;
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    const double dpi = x11_.link(window_, events) ? x11_.resourceDpi() : 0;
    dense_ = denseScale(dpi, SDL_getenv(environment::kDenseScale));
    return error;
}

Screen SdlPlatform::screen() {
    Screen screen;
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
    screen.usable = {bounds.x, bounds.y, bounds.w, bounds.h};
    screen.dense = dense_;
    Frame frame;
    if (shown_ && SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0) {
        screen.frame = frame;
        screen.framed = true;
    }
    return screen;
}

void SdlPlatform::wake() {
    if (x11_.waits()) return x11_.wake();
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

void SdlPlatform::wait(std::chrono::steady_clock::duration timeout) {
    SDL_Event event;
    if (!x11_.waits()) {  // wake-ups come as SDL events
        if (SDL_WaitEventTimeout(&event, int(std::chrono::ceil<std::chrono::milliseconds>(timeout).count()))) {
            do handle(event);
            while (SDL_PollEvent(&event));
        }
        return;
    }
    // Events read from the connection during the last repaint wait in the client's queue.
    bool any = false;
    while (SDL_PollEvent(&event)) {
        handle(event);
        any = true;
    }
    if (any) return;
    x11_.wait(timeout);
    while (SDL_PollEvent(&event)) handle(event);
}

// Enter, Backspace, Tab and Escape as typed characters: SDL's text input leaves out control
// characters.
char32_t typedOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 13;
        case SDL_SCANCODE_BACKSPACE: return 8;
        case SDL_SCANCODE_TAB: return 9;
        case SDL_SCANCODE_ESCAPE: return 27;
        default: return 0;
    }
}

void SdlPlatform::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            events_->key(vkOf(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
            // Held, they repeat, as typed keys do.
            if (event.type == SDL_KEYDOWN && event.key.windowID == SDL_GetWindowID(window_))
                if (const char32_t c = typedOf(event.key.keysym.scancode)) events_->typed(c);
            break;
        case SDL_TEXTINPUT:
            if (event.text.windowID == SDL_GetWindowID(window_))
                for (const char32_t c : decodeUtf8(event.text.text, SDL_strlen(event.text.text))) events_->typed(c);
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID && event.wheel.windowID == SDL_GetWindowID(window_)) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
                double steps = event.wheel.preciseY;
#else
                double steps = event.wheel.y;
#endif
                events_->wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: button(event.button); break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                events_->pointer(event.motion.x, event.motion.y, SDL_GetMouseFocus() == window_);
            break;
        case SDL_QUIT: events_->closeAsked(); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: events_->closeAsked(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: events_->focusLost(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focusGained(); break;
                case SDL_WINDOWEVENT_LEAVE: events_->pointer(0, 0, false); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED: events_->exposed(); break;
                default: break;
            }
            break;
        case SDL_SYSWMEVENT:
            if (event.syswm.msg->subsystem == SDL_SYSWM_X11) x11_.handle(event.syswm.msg->msg.x11.event);
            break;
        default: break;
    }
}

// Buttons count as keys do: while the window has the keyboard, and the press that gives it the
// keyboard; a press over it that no focus follows counts for nothing.
void SdlPlatform::button(const SDL_MouseButtonEvent& event) {
    if (event.which == SDL_TOUCH_MOUSEID || event.windowID != SDL_GetWindowID(window_)) return;
    const int vk = vkOfButton(event.button);
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (SDL_GetKeyboardFocus() == window_) {
        events_->key(vk, down);
    } else if (down) {
        click_ = {vk, SDL_GetTicks(), false};
    } else if (vk == click_.vk) {
        click_.released = true;
    }
}

void SdlPlatform::focusGained() {
    const Click click = click_;
    click_ = {};
    if (!click.vk || SDL_GetTicks() - click.at > kFocusClickMs) return;
    events_->key(click.vk, true);
    if (click.released) events_->key(click.vk, false);
}

// The window surface, where it takes XRGB words (the alpha byte of ARGB8888 is not shown) and
// holds the whole picture: the picture is composed in it, with no copy.
Surface SdlPlatform::surface(int width, int height) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return {};
    const Uint32 format = surface->format->format;
    if ((format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) || surface->w < width ||
        surface->h < height)
        return {};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    lent_ = surface;
    return {static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4, surface != shownSurface_};
}

// The picture's rows shown: where they were composed in the lent surface, only updated; else
// copied into the window surface, converted where it takes another format.
void SdlPlatform::present(const Pixels& picture, int first, int last) {
    if (SDL_Surface* const lent = std::exchange(lent_, nullptr)) {
        if (SDL_MUSTLOCK(lent)) SDL_UnlockSurface(lent);
        shownSurface_ = lent;
        if (first >= last) return;
        const SDL_Rect band{0, first, picture.width, last - first};
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        shownSurface_ = nullptr;
        return;
    }
    if (surface != shownSurface_) {
        first = 0;
        last = picture.height;
    }
    shownSurface_ = surface;
    if (first >= last) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int width = std::min(picture.width, surface->w), rows = std::min(last, surface->h) - first;
    const Uint32 format = surface->format->format;
    const std::uint32_t* from = picture.data + std::size_t(first) * picture.stride;
    auto* to = static_cast<char*>(surface->pixels) + std::size_t(first) * surface->pitch;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(to + std::size_t(y) * surface->pitch, from + std::size_t(y) * picture.stride,
                        std::size_t(width) * 4);
    } else if (rows > 0) {
        SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGB888, from, picture.stride * 4, format, to, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect band{0, first, picture.width, last - first};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

Answer SdlPlatform::ask(const Question& question, std::string& error) {
    // The drawing window's own events meanwhile: exposes, focus, its frame, its end.
    const OpenDialog dialog = dialogOver(window_, [this](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_SYSWMEVENT) handle(event);
    });
    const Answer answer = askInDialog(question, dense_, dialog, [this] { events_->idle(); }, error);
    if (answer != Answer::cancel) return answer;
    SDL_FlushEvent(SDL_QUIT);
    // Takes the keyboard back from the dialog, also where no window manager gives it.
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    return Answer::cancel;
}

// The dialog's loop waits in SDL_WaitEventTimeout, which any pushed event wakes.
void SdlPlatform::cancelAsk() {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace drawkit
