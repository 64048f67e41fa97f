// The dialog's SDL window: made hidden, placed over its parent, marked as a dialog for X11 window
// managers, then shown with the keyboard; its events go to the core's dialog loop
// (core/dialog_window.h), and the picture it paints is copied to the window surface.
#include "sdl/sdl_dialog.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/dialog_window.h"
#include "core/environment.h"
#include "core/font.h"
#include "core/present.h"
#include "posix/cairo_dialog.h"
#include "sdl/sdl_keys.h"
#include "sdl/sdl_video.h"

namespace drawkit {
namespace {

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// The window an event belongs to; 0 for events of no window and for the application's own.
Uint32 windowOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTEDITING: return e.edit.windowID;
#if SDL_VERSION_ATLEAST(2, 0, 22)
        case SDL_TEXTEDITING_EXT: return e.editExt.windowID;
#endif
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE: return e.drop.windowID;
        default: return 0;
    }
}

// SDL makes every X11 window a normal one, and its modal-for sets only WM_TRANSIENT_FOR; a
// window manager places and decorates a dialog as such, and keeps it above its parent, only when
// told. Set before the window is mapped, which is when window managers read them. The message
// and the button labels, which are only pixels in the window, are also there as text for other
// programs to read (assistive tools, tests): _DRAWKIT_DIALOG_MESSAGE and _DRAWKIT_DIALOG_BUTTONS
// (the labels left to right, each ended by a NUL), both UTF8_STRING.
void markAsDialog(SDL_Window* window, const DialogRequest& request, bool modal) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string labels;
    for (const std::string& label : request.buttons) labels += label + '\0';
    const std::pair<const char*, const std::string*> texts[] = {{"_DRAWKIT_DIALOG_MESSAGE", &request.message},
                                                                 {"_DRAWKIT_DIALOG_BUTTONS", &labels}};
    for (const auto& [name, text] : texts)
        XChangeProperty(display, xwindow, XInternAtom(display, name, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text->data()), int(text->size()));
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    if (!modal) return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&state), 1);
}

// SDL would start video itself for the window, and fall back to a driver with no display,
// where a dialog nobody sees waits for ever.
bool videoHasADisplay(std::string& error) {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    error = driver ? std::string("no display to show a dialog on (SDL's video driver is ") + driver + ")"
                   : "SDL video is not started";
    return false;
}

// The dense factor of the display SDL's video runs on, for a box that has no drawing window to
// take it from: from Xft.dpi among the display's X resources (a connection of its own to the
// display SDL opened, the one DISPLAY names), or GDK_SCALE, as the drawing window's.
int displayScale() {
    double dpi = 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        if (Display* display = XOpenDisplay(nullptr)) {
            dpi = resourceDpi(XResourceManagerString(display));
            XCloseDisplay(display);
        }
    }
    return denseScale(dpi, SDL_getenv(environment::kDenseScale));
}

// The dialog's window: made hidden, placed over its parent, marked as a dialog, then shown with
// the keyboard.
class SdlDialog final : public DialogWindow {
  public:
    SdlDialog(const dialog::Layout& layout, SDL_Window* parent, std::function<void(const SDL_Event&)> other)
        : width_(layout.width), height_(layout.height), parent_(parent), other_(std::move(other)) {}
    // Destroying the window queues its last events (hidden, focus lost, pointer gone); they go
    // with it rather than to the caller.
    ~SdlDialog() override {
        if (!window_) return;
        window_.reset();
        SDL_FilterEvents([](void* id, SDL_Event* event) { return int(windowOf(*event) != *static_cast<Uint32*>(id)); },
                         &id_);
    }
    SdlDialog(const SdlDialog&) = delete;
    SdlDialog& operator=(const SdlDialog&) = delete;

    bool open(const DialogRequest& request, std::string& error);
    void blit(const unsigned char* pixels, int stride) override;
    void wait(std::chrono::milliseconds timeout, DialogEvents& events) override;

  private:
    void place(int& x, int& y) const;
    void handle(const SDL_Event& event, DialogEvents& events) const;

    const int width_, height_;
    SDL_Window* const parent_;
    const std::function<void(const SDL_Event&)> other_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    Uint32 id_ = 0;
};

// Centred over the parent, and kept on the parent's display, even when the parent hangs off its
// edge; with no parent, centred on the display.
void SdlDialog::place(int& x, int& y) const {
    x = y = SDL_WINDOWPOS_CENTERED;
    if (!parent_) return;
    int px, py, pw, ph;
    SDL_GetWindowPosition(parent_, &px, &py);
    SDL_GetWindowSize(parent_, &pw, &ph);
    x = px + (pw - width_) / 2;
    y = py + (ph - height_) / 2;
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(parent_);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0) {
        x = std::max(bounds.x, std::min(x, bounds.x + bounds.w - width_));
        y = std::max(bounds.y, std::min(y, bounds.y + bounds.h - height_));
    }
}

bool SdlDialog::open(const DialogRequest& request, std::string& error) {
    if (!videoHasADisplay(error)) return false;
    int x, y;
    place(x, y);
    window_.reset(SDL_CreateWindow(request.title.c_str(), x, y, width_, height_,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR));
    if (!window_) {
        error = std::string("cannot make the dialog window: ") + SDL_GetError();
        return false;
    }
    id_ = SDL_GetWindowID(window_.get());
    if (!SDL_GetWindowSurface(window_.get())) {
        error = std::string("cannot draw in the dialog window: ") + SDL_GetError();
        return false;
    }
    if (parent_) SDL_SetWindowModalFor(window_.get(), parent_);
    markAsDialog(window_.get(), request, parent_ != nullptr);
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    // Without a window manager nothing else gives the new window the keyboard.
    SDL_SetWindowInputFocus(window_.get());
    return true;
}

void SdlDialog::handle(const SDL_Event& event, DialogEvents& events) const {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: events.closeClicked(); break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED: events.exposed(); break;
                default: break;
            }
            break;
        // The key the layout gives, not the key's place: a key remapped to Escape is Escape.
        case SDL_KEYDOWN:
            events.key(vkOfKey(event.key.keysym.sym), (event.key.keysym.mod & KMOD_SHIFT) != 0, event.key.repeat != 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) events.pointerDown(event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION: events.pointerMoved(event.motion.x, event.motion.y); break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) events.pointerUp(event.button.x, event.button.y);
            break;
        default: break;
    }
}

// Copies the picture to the window surface, on the background where a window manager made the
// window larger.
void SdlDialog::blit(const unsigned char* from, int fromPitch) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    using dialog::kBackground;
    if (surface->w > width_ || surface->h > height_)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBackground >> 16, (kBackground >> 8) & 0xFF,
                                                  kBackground & 0xFF));
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int w = std::min(surface->w, width_), h = std::min(surface->h, height_);
    auto* to = static_cast<unsigned char*>(surface->pixels);
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {  // cairo's RGB24
        for (int y = 0; y < h; ++y)
            std::memcpy(to + std::size_t(y) * surface->pitch, from + std::size_t(y) * fromPitch, std::size_t(w) * 4);
    } else {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, from, fromPitch, surface->format->format, to, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_.get());
}

// The events of the dialog window to events, the others to other_, until the dialog ends: what
// comes after its answer stays queued for the drawing window's own loop.
void SdlDialog::wait(std::chrono::milliseconds timeout, DialogEvents& events) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, int(timeout.count()))) return;
    do {
        if (windowOf(event) == id_)
            handle(event, events);
        else
            other_(event);
    } while (!events.ended() && SDL_PollEvent(&event));
}

}  // namespace

OpenDialog dialogOver(SDL_Window* parent, std::function<void(const SDL_Event&)> other) {
    return [parent, other = std::move(other)](const DialogRequest& request, const dialog::Layout& layout,
                                              std::string& error) -> std::unique_ptr<DialogWindow> {
        auto window = std::make_unique<SdlDialog>(layout, parent, other);
        if (!window->open(request, error)) return nullptr;
        return window;
    };
}

void showFailureDialog(const std::string& title, const std::string& text) {
    std::string error;
    if (!startVideo(error)) return;
    if (auto font = Font::find(error)) {
        const DialogRequest request{title, text, {"OK"}, 0, 0};
        runDialog(request, *font, displayScale(), dialogOver(nullptr, [](const SDL_Event&) {}), nullptr, nullptr,
                  error);
    }
    SDL_Quit();
}

}  // namespace drawkit
