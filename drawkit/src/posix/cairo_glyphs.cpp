// The console's glyphs through Cairo, on an A8 surface.
#include "core/glyphs.h"

#include <cairo.h>

#include "core/cp1251.h"
#include "posix/cairo_font.h"

namespace drawkit {
namespace {

// The constructor measures the font; setArea must then succeed before render, which draws each
// glyph into the one scratch surface. The Font is held by reference and must outlive this object.
class CairoGlyphs final : public GlyphRenderer {
  public:
    CairoGlyphs(const Font& font, double size) : font_(font), size_(size) {
        options_ = cairo_font_options_create();
        // Without antialiasing a pixel is either fully covered or empty, 255 or 0 in A8.
        cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_NONE);
        // Measuring needs a context but draws nothing, so one pixel is enough.
        cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(probe);
        cairo_set_font_face(cr, font.face().cairo);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t digit;
        cairo_text_extents(cr, "0", &digit);
        cairo_font_extents_t extents;
        cairo_font_extents(cr, &extents);
        advance_ = digit.x_advance;
        ascent_ = extents.ascent;
        cairo_destroy(cr);
        cairo_surface_destroy(probe);
    }
    ~CairoGlyphs() override {
        if (cr_) cairo_destroy(cr_);
        if (scratch_) cairo_surface_destroy(scratch_);
        cairo_font_options_destroy(options_);
    }

    double advance() const override { return advance_; }

    bool setArea(int width, int height, std::string& error) override {
        scratch_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cr_ = cairo_create(scratch_);
        // Cairo returns an error context for a failed surface, so this one check covers both
        // calls.
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            error = "cannot make the console's glyphs: " + std::string(cairo_status_to_string(cairo_status(cr_)));
            return false;
        }
        cairo_set_font_options(cr_, options_);
        cairo_set_font_face(cr_, font_.face().cairo);
        cairo_set_font_size(cr_, size_);
        return true;
    }

    const unsigned char* render(unsigned char cp1251, int x, int y, int& stride) override {
        // CLEAR wipes the previous glyph; OVER must come back before the text, which would
        // otherwise erase instead of draw.
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        std::string utf8;
        const char byte = char(cp1251);
        appendUtf8(utf8, &byte, 1);
        // Cairo places text by its baseline, so y is the line's top: y 2 with ascent 12 gives
        // baseline 14.
        cairo_move_to(cr_, x, y + ascent_);
        cairo_show_text(cr_, utf8.c_str());
        cairo_surface_flush(scratch_);
        stride = cairo_image_surface_get_stride(scratch_);
        // The pixels belong to the scratch surface, and the next render overwrites them. Rows are
        // padded: width 10 has stride 12.
        return cairo_image_surface_get_data(scratch_);
    }

  private:
    const Font& font_;
    double size_;
    double advance_ = 0, ascent_ = 0;
    cairo_font_options_t* options_ = nullptr;
    cairo_surface_t* scratch_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace

std::unique_ptr<GlyphRenderer> GlyphRenderer::make(const Font& font, double size, std::string&) {
    return std::make_unique<CairoGlyphs>(font, size);
}

}  // namespace drawkit
