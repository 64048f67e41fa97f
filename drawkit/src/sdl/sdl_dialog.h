// A small modal dialog that the kit draws itself in a second SDL window: a message and a row of
// buttons. SDL's own message box needs core X fonts (or zenity on Wayland), which a bare system
// lacks; this one needs only the kit's font.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drawkit {

class Font;

struct DialogRequest {
    SDL_Window* parent = nullptr;      // the dialog is modal to it and centred over it; null: centred on the display
    std::string title;                 // UTF-8, the dialog window's title
    std::string message;               // UTF-8, shown as given: '\n' breaks lines, long lines wrap at blanks
    std::vector<std::string> buttons;  // left to right, e.g. {"OK", "Cancel"}; at least one
    int defaultButton = 0;             // focused at start; Enter and Space answer the focused button
    int cancelButton = 0;              // Escape, and the dialog window's own close button, answer this one
};

// Shows the dialog and runs its own event loop until it is answered; returns the chosen button's
// index, or -1 with the reason in error when it cannot be shown (also where SDL video is not
// started, or runs on a driver with no display). Call it on the thread that owns SDL video. Events that belong to other windows (and SDL_QUIT, and events of no window) are
// handed to other as they come. The dialog window is gone when this returns; giving the focus
// back to the parent is the caller's part.
int runDialog(const DialogRequest& request, const Font& font, const std::function<void(const SDL_Event&)>& other,
              std::string& error);

// The dialog's layout, apart from any display, for its own tests.
namespace dialog {

// The font at the dialog's size.
struct TextMetrics {
    double ascent = 0;                               // baseline below a line's top
    double height = 0;                               // line pitch
    std::function<double(std::string_view)> width;  // advance width of a UTF-8 run
};
TextMetrics metricsOf(const Font& font);

// One line of a wrapped message: bytes begin .. end-1 of it. width is the line's width without
// its trailing blanks, which are kept in the line but take no room.
struct TextLine {
    std::size_t begin = 0, end = 0;
    double width = 0;
};

// Breaks text into lines at '\n', and wraps each at the last blank of a run of blanks so that
// every line fits maxWidth; the blank or '\n' at a break is left out of both lines. A word
// wider than maxWidth alone is split between characters; a character wider than it takes a line.
std::vector<TextLine> wrap(std::string_view text, double maxWidth, const TextMetrics& metrics);

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Layout {
    int width = 0, height = 0;  // of the dialog window
    std::vector<TextLine> lines;
    int textLeft = 0, textTop = 0, lineHeight = 0;  // line i's top is textTop + i * lineHeight
    std::vector<Box> buttons;                       // left to right, in the bottom right corner
};
Layout layout(std::string_view message, const std::vector<std::string>& buttons, const TextMetrics& metrics);

// The button under the point, or -1.
int buttonAt(const Layout& layout, int x, int y);

}  // namespace dialog
}  // namespace drawkit
