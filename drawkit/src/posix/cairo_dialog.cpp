// The dialog's font and picture through Cairo: grey-antialiased text with slight hinting, flat
// buttons with a blue focus frame, all on an RGB24 image.
#include "posix/cairo_dialog.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "posix/cairo_font.h"

namespace drawkit {
namespace dialog {
namespace {

constexpr double kFontSize = 15;  // pixels, at scale 1

constexpr std::uint32_t kText = 0x1A1A1A;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xADADAD;
constexpr std::uint32_t kFocusFace = 0xE5F1FB;
constexpr std::uint32_t kFocusEdge = 0x0078D7;
constexpr std::uint32_t kPressedFace = 0xCCE4F7;

// The text as Cairo takes it: a context handed a byte sequence that is not UTF-8, or a code point
// Cairo does not draw (a surrogate, a noncharacter), measures and paints nothing from then on. A
// failure's text may quote anything the user set, so each such sequence becomes U+FFFD.
std::string drawable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The sequence's length by its lead byte; 0 for a byte that cannot lead one.
        std::size_t length = 0;
        // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above only code points past
        // 0x10FFFF, so they keep length 0.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead < 0xE0)
            length = 2;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3;
        else if (lead >= 0xF0 && lead < 0xF5)
            length = 4;
        // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. 0xD0 0x96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        std::size_t n = 1;
        // Stops at the first byte that does not continue the sequence, which is then read as a
        // lead of its own.
        while (length && n < length && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            code = code << 6 | (static_cast<unsigned char>(text[i + n++]) & 0x3F);
        // The least code point that needs each length, which rules out overlong forms: 0xE0 0x80
        // 0x80 decodes to 0, below 0x800.
        static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool valid = length && n == length && code >= kLeast[length] && code < 0x110000 &&
                           (code & 0xFFFFF800) != 0xD800 && !(code >= 0xFDD0 && code <= 0xFDEF) &&
                           (code & 0xFFFE) != 0xFFFE;
        if (valid)
            out.append(text.substr(i, n));
        else
            out += "\xEF\xBF\xBD";
        // n is at least 1, so the loop moves on even past a bad byte. 0xE2 0x82 0x41 becomes one
        // U+FFFD for the first two bytes, and then the letter A.
        i += n;
    }
    return out;
}

void setColour(cairo_t* cr, std::uint32_t rgb) {
    // Red is not masked, so the top byte of rgb has to be zero.
    cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Used for measuring and for painting alike, so that the widths the layout was made with are those
// the text takes when drawn.
void useDialogFont(cairo_t* cr, const Font& font, int scale) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    // The context keeps its own copy of the options.
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, font.face().cairo);
    cairo_set_font_size(cr, kFontSize * scale);
}

void paintButton(cairo_t* cr, const Box& b, bool focused, bool pressed, int scale) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    // Pressed wins over focused for the face, while the edge follows the focus alone.
    setColour(cr, pressed ? kPressedFace : focused ? kFocusFace : kButtonFace);
    cairo_fill(cr);
    // The edge inside the box: a grey one scale pixels wide, or a blue focus frame twice that;
    // whole pixels on the box's pixel edges, so that it stays crisp.
    const double pen = (focused ? 2 : 1) * scale;
    // A stroke spreads half its width to each side of its path, so the path is inset by that half:
    // a pen of 2 runs at b.x + 1 and covers columns b.x and b.x + 1.
    cairo_rectangle(cr, b.x + pen / 2, b.y + pen / 2, b.w - pen, b.h - pen);
    cairo_set_line_width(cr, pen);
    setColour(cr, focused ? kFocusEdge : kButtonEdge);
    cairo_stroke(cr);
}

class CairoImage final : public Image {
  public:
    // Takes over the caller's reference to the surface; the context holds another, and the
    // destructor gives up both.
    CairoImage(cairo_surface_t* surface, int scale) : surface_(surface), cr_(cairo_create(surface)), scale_(scale) {}
    ~CairoImage() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // A copy would release the same surface and context a second time.
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;

    bool made(const Font& font, std::string& error);
    void paint(const DialogRequest& request, const Layout& layout, const State& state,
               const TextMetrics& metrics) override;
    const unsigned char* pixels() const override { return cairo_image_surface_get_data(surface_); }
    int stride() const override { return cairo_image_surface_get_stride(surface_); }
    int width() const override { return cairo_image_surface_get_width(surface_); }
    int height() const override { return cairo_image_surface_get_height(surface_); }

  private:
    cairo_surface_t* const surface_;
    cairo_t* const cr_;
    const int scale_;
};

// Has to succeed before paint(), as it sets the font. A surface that could not be made shows up
// here too, through the status of its context.
bool CairoImage::made(const Font& font, std::string& error) {
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the dialog: ") + cairo_status_to_string(cairo_status(cr_));
        return false;
    }
    useDialogFont(cr_, font, scale_);
    return true;
}

void CairoImage::paint(const DialogRequest& request, const Layout& layout, const State& state,
                       const TextMetrics& metrics) {
    cairo_t* cr = cr_;
    setColour(cr, kBackground);
    cairo_paint(cr);

    setColour(cr, kText);
    // Cairo places text by its baseline, not its top; rounding the ascent keeps baselines on whole
    // pixels.
    const double ascent = std::round(metrics.ascent);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        // The line's bounds are byte positions in the original message, so it is cut first and
        // made drawable afterwards, which may change its length.
        const std::string text = drawable(std::string_view(request.message).substr(line.begin, line.end - line.begin));
        cairo_move_to(cr, layout.textLeft, layout.textTop + int(i) * layout.lineHeight + ascent);
        cairo_show_text(cr, text.c_str());
    }

    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const Box& b = layout.buttons[i];
        paintButton(cr, b, int(i) == state.focused(), state.showsPressed(int(i)), scale_);
        // Labels go with boxes by index, so the request needs a label for each button laid out.
        const std::string& label = request.buttons[i];
        const double labelWidth = metrics.width(label);
        setColour(cr, kText);
        // Centred, then rounded to a whole pixel: a label 41 wide in a box of 90 starts 24.5 in,
        // which becomes 25.
        cairo_move_to(cr, std::round(b.x + (b.w - labelWidth) / 2),
                      b.y + std::round((b.h - layout.lineHeight) / 2.0) + ascent);
        cairo_show_text(cr, drawable(label).c_str());
    }
    // Finishes pending drawing before pixels() is read directly.
    cairo_surface_flush(surface_);
}

}  // namespace

TextMetrics metricsOf(const Font& font, int scale) {
    // Nothing is drawn on this surface; it exists because Cairo measures text through a context.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    std::shared_ptr<cairo_t> cr(cairo_create(probe), cairo_destroy);  // holds the surface
    cairo_surface_destroy(probe);
    useDialogFont(cr.get(), font, std::max(scale, 1));
    cairo_font_extents_t extents;
    cairo_font_extents(cr.get(), &extents);
    TextMetrics metrics;
    metrics.ascent = extents.ascent;
    metrics.height = extents.height;
    // The closure shares the context, so it lives as long as the last copy of the metrics. Those
    // copies all measure through that one context and must not do so from two threads at once.
    metrics.width = [cr](std::string_view run) {
        const std::string text = drawable(run);
        cairo_text_extents_t te;
        cairo_text_extents(cr.get(), text.c_str(), &te);
        // The advance, not the ink's width, so blanks at the end of a run count.
        return te.x_advance;
    };
    return metrics;
}

std::unique_ptr<Image> Image::create(const Font& font, int width, int height, std::string& error, int scale) {
    // The scale has the same lower bound as in metricsOf(), so both agree on the font size for a
    // scale of zero or less.
    auto image = std::make_unique<CairoImage>(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                                              std::max(scale, 1));
    // On failure the image's destructor releases the surface and the context, and error holds the
    // reason.
    if (!image->made(font, error)) return nullptr;
    return image;
}

}  // namespace dialog
}  // namespace drawkit
