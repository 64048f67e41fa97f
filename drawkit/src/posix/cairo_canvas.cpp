// The canvas on a Cairo image surface. Nothing is antialiased, so every pixel is either
// untouched or takes the drawing colour: repeatable, and text drawn twice erases exactly.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/canvas.h"
#include "core/cp1251.h"
#include "posix/cairo_font.h"

namespace drawkit {
namespace {

void setColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

class CairoCanvas final : public Canvas {
  public:
    CairoCanvas(int width, int height, cairo_surface_t* surface)
        : Canvas(width, height), surface_(surface), cr_(cairo_create(surface)) {}
    ~CairoCanvas() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    bool setUp(const Font& font, double textSize, std::string& error) {
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            error = cairo_status_to_string(cairo_status(cr_));
            return false;
        }
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        // Outlines join round, as GDI's wide pens do: no corner reaches more than half the pen's
        // width past the path, however sharp (a mitre reaches up to five widths). Every outline
        // is a closed path, so caps show only on one shrunk to a point: butt caps leave it
        // undrawn.
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr_, options);
        cairo_font_options_destroy(options);
        cairo_set_font_face(cr_, font.face().cairo);
        setTextSize(textSize);
        // Loads the glyphs now rather than in the first frame that draws text.
        cairo_text_extents_t te;
        cairo_text_extents(cr_, "0", &te);
        return true;
    }

    void rectangle(const Box& box, const Pen& pen, Colour fill) override {
        syncPixels();
        if (smallBox(box, pen)) return;
        // The path runs through the centres of the border pixels, so a 1-pixel outline covers
        // exactly the box's outermost columns and rows.
        cairo_rectangle(cr_, box.left + 0.5, box.top + 0.5, double(box.right) - box.left - 1,
                        double(box.bottom) - box.top - 1);
        fillAndStroke(pen, fill);
    }

    void ellipse(const Box& box, const Pen& pen, Colour fill) override {
        syncPixels();
        if (smallBox(box, pen)) return;
        const double rx = (double(box.right) - box.left) / 2, ry = (double(box.bottom) - box.top) / 2;
        cairo_save(cr_);
        cairo_translate(cr_, box.left + rx, box.top + ry);
        cairo_scale(cr_, rx - 0.5, ry - 0.5);
        cairo_new_path(cr_);
        cairo_arc(cr_, 0, 0, 1, 0, 6.283185307179586);
        cairo_close_path(cr_);
        cairo_restore(cr_);
        fillAndStroke(pen, fill);
    }

    void polygon(const Point* points, int count, const Pen& pen, Colour fill) override {
        if (count < 1) return;
        syncPixels();
        cairo_new_path(cr_);
        for (int i = 0; i < count; ++i) cairo_line_to(cr_, points[i].x + 0.5, points[i].y + 0.5);
        cairo_close_path(cr_);
        fillAndStroke(pen, fill);
    }

    void path(const PathPoint* points, int count, const Pen& pen, Colour fill) override {
        if (count < 1) return;
        syncPixels();
        cairo_new_path(cr_);
        for (int i = 0; i < count; ++i) cairo_line_to(cr_, points[i].x, points[i].y);
        cairo_close_path(cr_);
        fillAndStroke(pen, fill);
    }

    void polyline(const PathPoint* points, int count, const Pen& pen) override {
        if (count < 1) return;
        syncPixels();
        cairo_new_path(cr_);
        cairo_move_to(cr_, points[0].x, points[0].y);
        // A single point is a segment of no length, which a round cap strokes as a dot.
        for (int i = count > 1 ? 1 : 0; i < count; ++i) cairo_line_to(cr_, points[i].x, points[i].y);
        strokeOpen(pen);
    }

    void arc(const Arc& arc, const Pen& pen) override {
        syncPixels();
        cairo_new_path(cr_);
        arcPath(arc);
        // A sweep of nothing is a segment of no length, which a round cap strokes as a dot.
        if (arc.span == 0) cairo_rel_line_to(cr_, 0, 0);
        strokeOpen(pen);
    }

    void pie(const Arc& arc, const Pen& pen, Colour fill) override {
        syncPixels();
        cairo_new_path(cr_);
        cairo_move_to(cr_, arc.cx, arc.cy);
        arcPath(arc);
        cairo_close_path(cr_);
        fillAndStroke(pen, fill);
    }

    void setPixel(int x, int y, Colour colour) override {
        // RGB24 keeps 0x00RRGGBB in native words; the program's colours are 0x00BBGGRR.
        data_[std::size_t(y) * stride_ + x] = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
        pixelsWritten_ = true;
    }

    // Clipped to the box textBox() gives: some glyphs reach a little left of their origin (Ђ and
    // Ћ at every size), and at a few pixels to the em above the line, where the box has no room.
    void text(int x, int y, const char* cp1251, Colour colour) override {
        syncPixels();
        const std::string utf8 = utf8Of(cp1251);
        const Size box = boxOf(utf8);
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, box.width, box.height);
        cairo_clip(cr_);
        setColour(cr_, colour);
        cairo_move_to(cr_, x, y + ascent_);
        cairo_show_text(cr_, utf8.c_str());
        cairo_restore(cr_);
        cairo_new_path(cr_);
        cairo_surface_flush(surface_);
    }

    void setTextSize(double em) override {
        cairo_set_font_size(cr_, em);
        cairo_font_extents_t extents;
        cairo_font_extents(cr_, &extents);
        ascent_ = extents.ascent;
        line_ = extents.ascent + extents.descent;
    }

    Size textBox(const char* cp1251) override { return boxOf(utf8Of(cp1251)); }

    void clear(Colour fill) override {
        pixelsWritten_ = false;  // every pixel is painted over
        setColour(cr_, fill);
        cairo_paint(cr_);
        cairo_surface_flush(surface_);
    }

    const std::uint32_t* pixels() const override {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
    }
    int stride() const override { return cairo_image_surface_get_stride(surface_) / 4; }
    std::uint32_t* writable() override {
        cairo_surface_flush(surface_);
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    }
    void wrote(const Box& box) override {
        cairo_surface_mark_dirty_rectangle(surface_, box.left, box.top, box.right - box.left, box.bottom - box.top);
    }

  private:
    // The arc as a path, from a line to its start: y runs up in the ellipse's own space, so that
    // its angles count counter-clockwise on the screen.
    void arcPath(const Arc& arc) {
        cairo_save(cr_);
        cairo_translate(cr_, arc.cx, arc.cy);
        cairo_scale(cr_, arc.rx, -arc.ry);
        if (arc.span < 0) {
            cairo_arc_negative(cr_, 0, 0, 1, arc.from, arc.from + arc.span);
        } else {
            cairo_arc(cr_, 0, 0, 1, arc.from, arc.from + arc.span);
        }
        cairo_restore(cr_);
    }

    static std::string utf8Of(const char* cp1251) {
        std::string utf8;
        appendUtf8(utf8, cp1251, std::char_traits<char>::length(cp1251));
        return utf8;
    }

    // The advance and the font's line from the top-left corner, widened to the glyphs' ink.
    Size boxOf(const std::string& utf8) {
        cairo_text_extents_t ink;
        cairo_text_extents(cr_, utf8.c_str(), &ink);
        const double right = std::max(ink.x_advance, ink.width > 0 ? ink.x_bearing + ink.width : 0.0);
        const double bottom = std::max(line_, ink.height > 0 ? ascent_ + ink.y_bearing + ink.height : 0.0);
        return {int(std::ceil(right)), int(std::ceil(bottom))};
    }

    // Pixels written straight into the surface's memory are Cairo's to see before it draws again.
    void syncPixels() {
        if (!pixelsWritten_) return;
        cairo_surface_mark_dirty(surface_);
        pixelsWritten_ = false;
    }

    // Boxes of at most two pixels across are all outline; empty ones draw nothing. (Sizes in
    // doubles, which no box's corners overflow.)
    bool smallBox(const Box& box, const Pen& pen) {
        const double w = double(box.right) - box.left, h = double(box.bottom) - box.top;
        if (w > 2 && h > 2) return false;
        if (w > 0 && h > 0) {
            setColour(cr_, pen.colour);
            cairo_rectangle(cr_, box.left, box.top, w, h);
            cairo_fill(cr_);
            cairo_surface_flush(surface_);
        }
        return true;
    }

    // Strokes the open path, round at its ends.
    void strokeOpen(const Pen& pen) {
        setColour(cr_, pen.colour);
        cairo_set_line_width(cr_, std::max(pen.width, 1));
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr_);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        cairo_surface_flush(surface_);
    }

    void fillAndStroke(const Pen& pen, Colour fill) {
        setColour(cr_, fill);
        cairo_fill_preserve(cr_);
        setColour(cr_, pen.colour);
        cairo_set_line_width(cr_, std::max(pen.width, 1));
        cairo_stroke(cr_);
        cairo_surface_flush(surface_);
    }

    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::uint32_t* data_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    std::size_t stride_ = std::size_t(cairo_image_surface_get_stride(surface_)) / 4;
    bool pixelsWritten_ = false;
    double ascent_ = 0, line_ = 0;
};

}  // namespace

std::unique_ptr<Canvas> makeCanvas(int width, int height, const Font& font, double textSize,
                                   std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make the canvas: ") + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto canvas = std::make_unique<CairoCanvas>(width, height, surface);
    if (!canvas->setUp(font, textSize, error)) return nullptr;
    return canvas;
}

}  // namespace drawkit
