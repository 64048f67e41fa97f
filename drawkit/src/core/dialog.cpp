// The dialog's layout, its request's check and its state machine: plain arithmetic on text widths
// and button boxes, shared by every window platform.
#include "core/dialog.h"

#include <algorithm>
#include <cmath>

namespace drawkit {
namespace dialog {
namespace {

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

// The box under the point, or -1.
int boxAt(const std::vector<Box>& boxes, int x, int y) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].contains(x, y)) return int(i);
    return -1;
}

}  // namespace

bool validate(const DialogRequest& request, std::string& error) {
    const int buttons = int(request.buttons.size());
    if (buttons == 0) {
        error = "a dialog needs a button";
        return false;
    }
    if (request.defaultButton < 0 || request.defaultButton >= buttons || request.cancelButton < 0 ||
        request.cancelButton >= buttons) {
        error = "the dialog's default or cancel button is not one of its buttons";
        return false;
    }
    return true;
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

Layout layout(std::string_view message, const std::vector<std::string>& buttons, const TextMetrics& metrics,
              int scale) {
    scale = std::max(scale, 1);
    const int margin = kMargin * scale, gap = kButtonGap * scale, padX = kButtonPadX * scale;
    Layout out;
    out.lineHeight = std::max(1, int(std::ceil(metrics.height)));
    out.lines = wrap(message, kTextWidth * scale, metrics);
    double textWidth = 0;
    for (const TextLine& line : out.lines) textWidth = std::max(textWidth, line.width);

    std::vector<int> widths;
    int row = 0;
    for (const std::string& label : buttons) {
        widths.push_back(std::max(kMinButtonWidth * scale, int(std::ceil(metrics.width(label))) + 2 * padX));
        row += widths.back() + (widths.size() > 1 ? gap : 0);
    }
    const int buttonHeight = out.lineHeight + 2 * kButtonPadY * scale;
    out.width = std::max({kMinWidth * scale, int(std::ceil(textWidth)) + 2 * margin, row + 2 * margin});
    out.textLeft = out.textTop = margin;
    const int buttonsTop = margin + int(out.lines.size()) * out.lineHeight + kTextToButtons * scale;
    out.height = buttonsTop + buttonHeight + margin;
    int x = out.width - margin - row;
    for (const int width : widths) {
        out.buttons.push_back({x, buttonsTop, width, buttonHeight});
        x += width + gap;
    }
    return out;
}

int buttonAt(const Layout& layout, int x, int y) { return boxAt(layout.buttons, x, y); }

State::State(const Layout& layout, int defaultButton, int cancelButton)
    : buttons_(layout.buttons), cancel_(cancelButton), focused_(defaultButton) {}

void State::key(const KeyInput& press) {
    switch (press.key) {
        case Key::Enter:
        case Key::KeypadEnter:
        case Key::Space:
            if (!press.repeat) answer_ = focused_;
            break;
        case Key::Escape:
            if (!press.repeat) answer_ = cancel_;
            break;
        case Key::Tab: moveFocus(press.shift ? -1 : 1); break;
        case Key::Left: moveFocus(-1); break;
        case Key::Right: moveFocus(1); break;
    }
}

void State::moveFocus(int step) {
    const int n = int(buttons_.size());
    if (n == 0) return;
    focused_ = ((focused_ + step) % n + n) % n;
    dirty_ = true;
}

void State::pointerDown(int x, int y) {
    pressed_ = boxAt(buttons_, x, y);
    if (pressed_ >= 0) focused_ = pressed_;
    overPressed_ = pressed_ >= 0;
    dirty_ = true;
}

void State::pointerMoved(int x, int y) {
    if (pressed_ < 0) return;
    const bool over = boxAt(buttons_, x, y) == pressed_;
    dirty_ = dirty_ || over != overPressed_;
    overPressed_ = over;
}

void State::pointerUp(int x, int y) {
    if (pressed_ < 0) return;
    if (boxAt(buttons_, x, y) == pressed_) answer_ = pressed_;
    pressed_ = -1;
    overPressed_ = false;
    dirty_ = true;
}

void State::closeClicked() { answer_ = cancel_; }

}  // namespace dialog
}  // namespace drawkit
