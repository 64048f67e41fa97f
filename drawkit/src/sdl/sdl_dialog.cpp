#include "sdl/sdl_dialog.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/font.h"

namespace drawkit {
namespace dialog {
namespace {

constexpr double kFontSize = 15;
constexpr int kMargin = 18;           // around the text and the buttons
constexpr int kTextWidth = 460;       // messages wrap to at most this wide
constexpr int kMinWidth = 300;        // of the dialog window
constexpr int kTextToButtons = 20;    // between the last line and the buttons
constexpr int kButtonGap = 8;         // between two buttons
constexpr int kButtonPadX = 16;       // on either side of a label
constexpr int kButtonPadY = 7;        // above and below a label
constexpr int kMinButtonWidth = 84;

bool blank(char c) { return c == ' '; }
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The width of bytes begin .. end-1 of text without their trailing blanks.
double visibleWidth(std::string_view text, std::size_t begin, std::size_t end, const TextMetrics& metrics) {
    while (end > begin && blank(text[end - 1])) --end;
    return end > begin ? metrics.width(text.substr(begin, end - begin)) : 0;
}

// Wraps bytes begin .. end-1 of text, which hold no '\n', onto the end of lines.
void wrapParagraph(std::string_view text, std::size_t begin, std::size_t end, double maxWidth,
                   const TextMetrics& metrics, std::vector<TextLine>& lines) {
    std::size_t start = begin;
    for (;;) {
        const double whole = visibleWidth(text, start, end, metrics);
        if (whole <= maxWidth) {
            lines.push_back({start, end, whole});
            return;
        }
        // The furthest break whose line fits: the last blank of a run, so that the blanks
        // between two words stay at the end of the line before the break.
        std::size_t best = std::string_view::npos;
        double bestWidth = 0;
        for (std::size_t i = start; i + 1 < end; ++i) {
            if (!blank(text[i]) || blank(text[i + 1])) continue;
            const double width = visibleWidth(text, start, i, metrics);
            if (width > maxWidth) break;
            best = i;
            bestWidth = width;
        }
        if (best != std::string_view::npos) {
            lines.push_back({start, best, bestWidth});
            start = best + 1;
            continue;
        }
        // The first word alone is too wide: as many of its characters as fit, at least one.
        std::size_t cut = start;
        double cutWidth = 0;
        for (std::size_t i = start + 1; i <= end; ++i) {
            if (i < end && continuationByte(text[i])) continue;
            const double width = visibleWidth(text, start, i, metrics);
            if (width > maxWidth && cut > start) break;
            cut = i;
            cutWidth = width;
            if (width > maxWidth) break;  // one character wider than a line
        }
        // A character wider than a line can end its word: then the blanks after it break as
        // between words.
        std::size_t after = cut;
        while (after < end && blank(text[after])) ++after;
        if (after == end) {
            lines.push_back({start, end, cutWidth});
            return;
        }
        lines.push_back({start, after > cut ? after - 1 : cut, cutWidth});
        start = after;
    }
}

void useDialogFont(cairo_t* cr, const Font& font) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, kFontSize);
}

}  // namespace

TextMetrics metricsOf(const Font& font) {
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    std::shared_ptr<cairo_t> cr(cairo_create(probe), cairo_destroy);  // holds the surface
    cairo_surface_destroy(probe);
    useDialogFont(cr.get(), font);
    cairo_font_extents_t extents;
    cairo_font_extents(cr.get(), &extents);
    TextMetrics metrics;
    metrics.ascent = extents.ascent;
    metrics.height = extents.height;
    metrics.width = [cr](std::string_view run) {
        const std::string text(run);
        cairo_text_extents_t te;
        cairo_text_extents(cr.get(), text.c_str(), &te);
        return te.x_advance;
    };
    return metrics;
}

std::vector<TextLine> wrap(std::string_view text, double maxWidth, const TextMetrics& metrics) {
    std::vector<TextLine> lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        wrapParagraph(text, begin, end, maxWidth, metrics, lines);
        if (newline == std::string_view::npos) return lines;
        begin = newline + 1;
    }
}

Layout layout(std::string_view message, const std::vector<std::string>& buttons, const TextMetrics& metrics) {
    Layout out;
    out.lineHeight = std::max(1, int(std::ceil(metrics.height)));
    out.lines = wrap(message, kTextWidth, metrics);
    double textWidth = 0;
    for (const TextLine& line : out.lines) textWidth = std::max(textWidth, line.width);

    std::vector<int> widths;
    int row = 0;
    for (const std::string& label : buttons) {
        widths.push_back(std::max(kMinButtonWidth, int(std::ceil(metrics.width(label))) + 2 * kButtonPadX));
        row += widths.back() + (widths.size() > 1 ? kButtonGap : 0);
    }
    const int buttonHeight = out.lineHeight + 2 * kButtonPadY;
    out.width = std::max({kMinWidth, int(std::ceil(textWidth)) + 2 * kMargin, row + 2 * kMargin});
    out.textLeft = out.textTop = kMargin;
    const int buttonsTop = kMargin + int(out.lines.size()) * out.lineHeight + kTextToButtons;
    out.height = buttonsTop + buttonHeight + kMargin;
    int x = out.width - kMargin - row;
    for (const int width : widths) {
        out.buttons.push_back({x, buttonsTop, width, buttonHeight});
        x += width + kButtonGap;
    }
    return out;
}

int buttonAt(const Layout& layout, int x, int y) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].contains(x, y)) return int(i);
    return -1;
}

}  // namespace dialog

namespace {

constexpr int kWaitMs = 50;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

void setColour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

constexpr std::uint32_t kBackground = 0xF0F0F0;
constexpr std::uint32_t kText = 0x1A1A1A;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xADADAD;
constexpr std::uint32_t kFocusFace = 0xE5F1FB;
constexpr std::uint32_t kFocusEdge = 0x0078D7;
constexpr std::uint32_t kPressedFace = 0xCCE4F7;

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
// told. Set before the window is mapped, which is when window managers read them.
void markAsDialog(SDL_Window* window, bool modal) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    if (!modal) return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&state), 1);
}

class Dialog {
  public:
    Dialog(const DialogRequest& request, const Font& font)
        : request_(request), font_(font), metrics_(dialog::metricsOf(font)),
          layout_(dialog::layout(request.message, request.buttons, metrics_)), focused_(request.defaultButton) {}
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
    int run(const std::function<void(const SDL_Event&)>& other);

  private:
    void handle(const SDL_Event& event);
    void moveFocus(int step) {
        const int n = int(layout_.buttons.size());
        focused_ = ((focused_ + step) % n + n) % n;
        dirty_ = true;
    }
    void paint();

    const DialogRequest& request_;
    const Font& font_;
    dialog::TextMetrics metrics_;
    dialog::Layout layout_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    Uint32 id_ = 0;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> image_;
    std::unique_ptr<cairo_t, ContextDeleter> cr_;
    int focused_;
    int pressed_ = -1;          // the button the left mouse button went down on
    bool overPressed_ = false;  // the pointer is over that button
    bool dirty_ = true;
    int answer_ = -1;
};

bool Dialog::open(std::string& error) {
    const int width = layout_.width, height = layout_.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (request_.parent) {
        int px, py, pw, ph;
        SDL_GetWindowPosition(request_.parent, &px, &py);
        SDL_GetWindowSize(request_.parent, &pw, &ph);
        x = px + (pw - width) / 2;
        y = py + (ph - height) / 2;
        // Kept on the parent's display, even when the parent hangs off its edge.
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(request_.parent);
        if (display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0) {
            x = std::max(bounds.x, std::min(x, bounds.x + bounds.w - width));
            y = std::max(bounds.y, std::min(y, bounds.y + bounds.h - height));
        }
    }
    window_.reset(SDL_CreateWindow(request_.title.c_str(), x, y, width, height,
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
    image_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cr_.reset(cairo_create(image_.get()));
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the dialog: ") + cairo_status_to_string(cairo_status(cr_.get()));
        return false;
    }
    dialog::useDialogFont(cr_.get(), font_);
    if (request_.parent) SDL_SetWindowModalFor(window_.get(), request_.parent);
    markAsDialog(window_.get(), request_.parent != nullptr);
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
                case SDL_WINDOWEVENT_CLOSE: answer_ = request_.cancelButton; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED: dirty_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_SPACE:
                    // A key already held when the dialog came up repeats into it: no answer.
                    if (!event.key.repeat) answer_ = focused_;
                    break;
                case SDLK_ESCAPE:
                    if (!event.key.repeat) answer_ = request_.cancelButton;
                    break;
                case SDLK_TAB: moveFocus(event.key.keysym.mod & KMOD_SHIFT ? -1 : 1); break;
                case SDLK_LEFT: moveFocus(-1); break;
                case SDLK_RIGHT: moveFocus(1); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            pressed_ = dialog::buttonAt(layout_, event.button.x, event.button.y);
            if (pressed_ >= 0) focused_ = pressed_;
            overPressed_ = pressed_ >= 0;
            dirty_ = true;
            break;
        case SDL_MOUSEMOTION:
            if (pressed_ >= 0) {
                const bool over = dialog::buttonAt(layout_, event.motion.x, event.motion.y) == pressed_;
                dirty_ = dirty_ || over != overPressed_;
                overPressed_ = over;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || pressed_ < 0) break;
            if (dialog::buttonAt(layout_, event.button.x, event.button.y) == pressed_) answer_ = pressed_;
            pressed_ = -1;
            overPressed_ = false;
            dirty_ = true;
            break;
        default: break;
    }
}

void Dialog::paint() {
    dirty_ = false;
    cairo_t* cr = cr_.get();
    setColour(cr, kBackground);
    cairo_paint(cr);

    setColour(cr, kText);
    const double ascent = std::round(metrics_.ascent);
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
        const dialog::TextLine& line = layout_.lines[i];
        const std::string text = request_.message.substr(line.begin, line.end - line.begin);
        cairo_move_to(cr, layout_.textLeft, layout_.textTop + int(i) * layout_.lineHeight + ascent);
        cairo_show_text(cr, text.c_str());
    }

    for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
        const dialog::Box& b = layout_.buttons[i];
        const bool focused = int(i) == focused_;
        const bool pressed = int(i) == pressed_ && overPressed_;
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        setColour(cr, pressed ? kPressedFace : focused ? kFocusFace : kButtonFace);
        cairo_fill(cr);
        // The edge inside the box: a 1-pixel grey one, or a 2-pixel blue focus frame.
        const double pen = focused ? 2 : 1;
        cairo_rectangle(cr, b.x + pen / 2, b.y + pen / 2, b.w - pen, b.h - pen);
        cairo_set_line_width(cr, pen);
        setColour(cr, focused ? kFocusEdge : kButtonEdge);
        cairo_stroke(cr);

        const std::string& label = request_.buttons[i];
        const double labelWidth = metrics_.width(label);
        setColour(cr, kText);
        cairo_move_to(cr, std::round(b.x + (b.w - labelWidth) / 2),
                      b.y + std::round((b.h - layout_.lineHeight) / 2.0) + ascent);
        cairo_show_text(cr, label.c_str());
    }
    cairo_surface_flush(image_.get());

    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    if (surface->w > layout_.width || surface->h > layout_.height)  // a window manager made it larger
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBackground >> 16, (kBackground >> 8) & 0xFF,
                                                  kBackground & 0xFF));
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int w = std::min(surface->w, layout_.width), h = std::min(surface->h, layout_.height);
    const unsigned char* from = cairo_image_surface_get_data(image_.get());
    const int fromPitch = cairo_image_surface_get_stride(image_.get());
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

int Dialog::run(const std::function<void(const SDL_Event&)>& other) {
    while (answer_ < 0) {
        if (dirty_) paint();
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, kWaitMs)) continue;
        do {
            if (windowOf(event) == id_)
                handle(event);
            else
                other(event);
        } while (answer_ < 0 && SDL_PollEvent(&event));
    }
    return answer_;
}

}  // namespace

int runDialog(const DialogRequest& request, const Font& font, const std::function<void(const SDL_Event&)>& other,
              std::string& error) {
    const int buttons = int(request.buttons.size());
    if (buttons == 0) {
        error = "a dialog needs a button";
        return -1;
    }
    if (request.defaultButton < 0 || request.defaultButton >= buttons || request.cancelButton < 0 ||
        request.cancelButton >= buttons) {
        error = "the dialog's default or cancel button is not one of its buttons";
        return -1;
    }
    // SDL would start video itself for the window, and fall back to a driver with no display,
    // where a dialog nobody sees waits for ever.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        error = driver ? std::string("no display to show a dialog on (SDL's video driver is ") + driver + ")"
                       : "SDL video is not started";
        return -1;
    }
    Dialog dialog(request, font);
    if (!dialog.open(error)) return -1;
    return dialog.run(other);
}

}  // namespace drawkit
