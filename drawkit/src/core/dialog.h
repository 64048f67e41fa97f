// The kit's own modal dialog apart from any display: what it asks (DialogRequest), where its text
// and buttons go (layout), how it answers keys and the pointer (State), and its picture (Image).
// The core runs it in a window a platform supplies (core/dialog_window.h); the system's painter
// draws a layout in a state (posix/cairo_dialog.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drawkit {

class Font;

struct DialogRequest {
    std::string title;                 // UTF-8, the dialog window's title
    std::string message;               // UTF-8, shown as given: '\n' breaks lines, long lines wrap at blanks
    std::vector<std::string> buttons;  // left to right, e.g. {"OK", "Cancel"}; at least one
    int defaultButton = 0;             // focused at start; Enter and Space answer the focused button
    int cancelButton = 0;              // Escape, and the dialog window's own close button, answer this one
};

namespace dialog {

// False, with the reason in error, when the request has no button or its default or cancel
// button is not one of its buttons.
bool validate(const DialogRequest& request, std::string& error);

// The font at the dialog's size.
struct TextMetrics {
    double ascent = 0;                               // baseline below a line's top
    double height = 0;                               // line pitch
    std::function<double(std::string_view)> width;  // advance width of a UTF-8 run
};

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
// The dialog for a screen that shows it scale times as large (a dense screen's whole factor, 1
// elsewhere): every margin, gap, padding, minimum size and the wrap width are scale times their
// size at 1, and metrics are those of the font at scale times its size.
Layout layout(std::string_view message, const std::vector<std::string>& buttons, const TextMetrics& metrics,
              int scale = 1);

// The button under the point, or -1.
int buttonAt(const Layout& layout, int x, int y);

// The keys the dialog answers to.
enum class Key { Enter, KeypadEnter, Space, Escape, Tab, Left, Right };

struct KeyInput {
    Key key = Key::Enter;
    bool shift = false;   // Shift+Tab moves the focus backward
    bool repeat = false;  // the key's auto-repeat rather than its press
};

// What the dialog shows and what it has been answered, driven by its inputs. Positions are in
// the dialog window's pixels; the pointer inputs are those of the left button.
class State {
  public:
    // For a dialog laid out as layout, whose default and cancel buttons are among its buttons.
    State(const Layout& layout, int defaultButton, int cancelButton);

    // Enter and Space answer the focused button, Escape the cancel button, but not as a repeat:
    // a key already held when the dialog came up repeats into it. Tab (Shift+Tab backward),
    // Left and Right move the focus, round the row.
    void key(const KeyInput& press);
    // A press on a button focuses and arms it; releasing over that button answers it.
    void pointerDown(int x, int y);
    void pointerMoved(int x, int y);
    void pointerUp(int x, int y);
    // The dialog window's own close button: the cancel button's answer.
    void closeClicked();
    // The window's pixels were lost or it was shown again.
    void exposed() { dirty_ = true; }
    // The dialog was painted as it is now.
    void painted() { dirty_ = false; }

    int focused() const { return focused_; }
    // The armed button, or -1, and whether the pointer is over it: only then it shows pressed.
    int pressed() const { return pressed_; }
    bool overPressed() const { return overPressed_; }
    bool showsPressed(int button) const { return button == pressed_ && overPressed_; }
    // It shows otherwise than when last painted.
    bool dirty() const { return dirty_; }
    // The chosen button, or -1.
    int answer() const { return answer_; }

  private:
    void moveFocus(int step);

    std::vector<Box> buttons_;
    int cancel_;
    int focused_;
    int pressed_ = -1;
    bool overPressed_ = false;
    bool dirty_ = true;
    int answer_ = -1;
};

// The font at the dialog's size, scale times as large for a dense screen (see layout()). The
// system's painter's, as Image is (core/system.h).
TextMetrics metricsOf(const Font& font, int scale = 1);

// The dialog's picture, in the system's painter.
class Image {
  public:
    // A width x height picture drawn with font, its text and lines scale times as large as at 1;
    // null, with the reason in error, when it cannot be made.
    static std::unique_ptr<Image> create(const Font& font, int width, int height, std::string& error,
                                         int scale = 1);
    virtual ~Image() = default;

    // The whole picture: the message's lines, then the buttons, each with its label, the focused
    // one framed, the armed one under the pointer pressed. metrics are those layout was made with,
    // at the picture's scale.
    virtual void paint(const DialogRequest& request, const Layout& layout, const State& state,
                       const TextMetrics& metrics) = 0;

    // Rows of stride bytes, a pixel in a native-endian 32-bit word 0x00RRGGBB.
    virtual const unsigned char* pixels() const = 0;
    virtual int stride() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

}  // namespace dialog
}  // namespace drawkit
