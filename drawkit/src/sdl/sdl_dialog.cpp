// The dialog's SDL window: made hidden, placed over its parent, marked as a dialog for X11 window
// managers, then shown with the keyboard; its events drive the dialog's state, and the Cairo
// picture of that state is copied to the window surface whenever it changes.
#include "sdl/sdl_dialog.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/environment.h"
#include "core/font.h"
#include "core/present.h"
#include "posix/cairo_dialog.h"
#include "sdl/sdl_video.h"

namespace drawkit {
namespace {

constexpr int kWaitMs = 50;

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

// The dialog's key for an SDL key, if it answers to that key.
std::optional<dialog::Key> dialogKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN: return dialog::Key::Enter;
        case SDLK_KP_ENTER: return dialog::Key::KeypadEnter;
        case SDLK_SPACE: return dialog::Key::Space;
        case SDLK_ESCAPE: return dialog::Key::Escape;
        case SDLK_TAB: return dialog::Key::Tab;
        case SDLK_LEFT: return dialog::Key::Left;
        case SDLK_RIGHT: return dialog::Key::Right;
        default: return std::nullopt;
    }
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

class Dialog {
  public:
    Dialog(const DialogRequest& request, SDL_Window* parent, const Font& font, int scale)
        : request_(request), parent_(parent), font_(font), scale_(scale), metrics_(dialog::metricsOf(font, scale)),
          layout_(dialog::layout(request.message, request.buttons, metrics_, scale)),
          state_(layout_, request.defaultButton, request.cancelButton) {}
    // Destroying the window queues its last events (hidden, focus lost, pointer gone); they go
    // with it rather than to the caller.
    ~Dialog() {
        if (!window_) return;
        window_.reset();
        SDL_FilterEvents([](void* id, SDL_Event* event) { return int(windowOf(*event) != *static_cast<Uint32*>(id)); },
                         &id_);
    }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    bool open(std::string& error);
    int run(const std::function<void(const SDL_Event&)>& other, const std::atomic<bool>* cancelled);

  private:
    void place(int& x, int& y) const;
    void handle(const SDL_Event& event);
    void paint();
    void show(SDL_Surface* surface) const;

    const DialogRequest& request_;
    SDL_Window* const parent_;
    const Font& font_;
    const int scale_;
    dialog::TextMetrics metrics_;
    dialog::Layout layout_;
    dialog::State state_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    Uint32 id_ = 0;
    std::unique_ptr<dialog::Image> image_;
};

// Centred over the parent, and kept on the parent's display, even when the parent hangs off its
// edge; with no parent, centred on the display.
void Dialog::place(int& x, int& y) const {
    x = y = SDL_WINDOWPOS_CENTERED;
    if (!parent_) return;
    const int width = layout_.width, height = layout_.height;
    int px, py, pw, ph;
    SDL_GetWindowPosition(parent_, &px, &py);
    SDL_GetWindowSize(parent_, &pw, &ph);
    x = px + (pw - width) / 2;
    y = py + (ph - height) / 2;
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(parent_);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0) {
        x = std::max(bounds.x, std::min(x, bounds.x + bounds.w - width));
        y = std::max(bounds.y, std::min(y, bounds.y + bounds.h - height));
    }
}

bool Dialog::open(std::string& error) {
    int x, y;
    place(x, y);
    window_.reset(SDL_CreateWindow(request_.title.c_str(), x, y, layout_.width, layout_.height,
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
    image_ = dialog::Image::create(font_, layout_.width, layout_.height, error, scale_);
    if (!image_) return false;
    if (parent_) SDL_SetWindowModalFor(window_.get(), parent_);
    markAsDialog(window_.get(), request_, parent_ != nullptr);
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    // Without a window manager nothing else gives the new window the keyboard.
    SDL_SetWindowInputFocus(window_.get());
    return true;
}

void Dialog::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: state_.closeClicked(); break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED: state_.exposed(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (const std::optional<dialog::Key> key = dialogKey(event.key.keysym.sym))
                state_.key({*key, (event.key.keysym.mod & KMOD_SHIFT) != 0, event.key.repeat != 0});
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) state_.pointerDown(event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION: state_.pointerMoved(event.motion.x, event.motion.y); break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) state_.pointerUp(event.button.x, event.button.y);
            break;
        default: break;
    }
}

void Dialog::paint() {
    state_.painted();
    image_->paint(request_, layout_, state_, metrics_);
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    show(surface);
    SDL_UpdateWindowSurface(window_.get());
}

// Copies the picture to the window surface, on the background where a window manager made the
// window larger.
void Dialog::show(SDL_Surface* surface) const {
    using dialog::kBackground;
    if (surface->w > layout_.width || surface->h > layout_.height)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBackground >> 16, (kBackground >> 8) & 0xFF,
                                                  kBackground & 0xFF));
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int w = std::min(surface->w, layout_.width), h = std::min(surface->h, layout_.height);
    const unsigned char* from = image_->pixels();
    const int fromPitch = image_->stride();
    auto* to = static_cast<unsigned char*>(surface->pixels);
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {  // cairo's RGB24
        for (int y = 0; y < h; ++y)
            std::memcpy(to + std::size_t(y) * surface->pitch, from + std::size_t(y) * fromPitch, std::size_t(w) * 4);
    } else {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, from, fromPitch, surface->format->format, to, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

int Dialog::run(const std::function<void(const SDL_Event&)>& other, const std::atomic<bool>* cancelled) {
    const auto going = [&] { return state_.answer() < 0 && !(cancelled && cancelled->load()); };
    while (going()) {
        if (state_.dirty()) paint();
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, kWaitMs)) continue;
        do {
            if (windowOf(event) == id_)
                handle(event);
            else
                other(event);
        } while (going() && SDL_PollEvent(&event));
    }
    // A cancel wins over an answer given in the same pass: the caller is leaving either way.
    return cancelled && cancelled->load() ? kDialogCancelled : state_.answer();
}

}  // namespace

int runDialog(const DialogRequest& request, SDL_Window* parent, const Font& font,
              const std::function<void(const SDL_Event&)>& other, std::string& error, int scale,
              const std::atomic<bool>* cancelled) {
    if (!dialog::validate(request, error) || !videoHasADisplay(error)) return -1;
    if (cancelled && cancelled->load()) return kDialogCancelled;
    Dialog dialog(request, parent, font, std::max(scale, 1));
    if (!dialog.open(error)) return -1;
    return dialog.run(other, cancelled);
}

void showFailureDialog(const std::string& title, const std::string& text) {
    std::string error;
    if (!startVideo(error)) return;
    if (auto font = Font::find(error)) {
        DialogRequest request;
        request.title = title;
        request.message = text;
        request.buttons = {"OK"};
        runDialog(request, nullptr, *font, [](const SDL_Event&) {}, error, displayScale());
    }
    SDL_Quit();
}

}  // namespace drawkit
