/*
 * Turns a font into lists of lit pixels and stamps those lists into a picture. make() draws each
 * byte's glyph on a scratch surface and stores its lit pixels as offsets from the cell's top-left
 * corner; draw() walks the console's cells and blit() plots each one's list. The lists lie end to
 * end in one array, with first_ marking where each begins, so they have to be built in byte order.
 */
#include "overlay.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "cp1251.h"
#include "font.h"

namespace drawkit {

std::unique_ptr<Overlay> Overlay::make(const Font& font, int width, int height, std::string& error) {
    std::unique_ptr<Overlay> overlay(new Overlay(width, height));
    // A height of 600 over 25 rows gives a pitch of 24 and a glyph size of 19.2; the lower bound
    // keeps tiny windows from a pitch of zero.
    overlay->pitch_ = std::max(1, height / kConsoleRows);
    const double glyphSize = overlay->pitch_ / 1.25;

    // One scratch surface, three cells wide and two rows high, with the cell at its centre so
    // that glyphs reaching past their cell are kept whole.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(probe);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, glyphSize);
    cairo_text_extents_t digit;
    cairo_text_extents(cr, "0", &digit);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    // The advance of the digit 0 sets the width of every cell, whatever the glyph in it.
    overlay->cellWidth_ = std::max(1, int(std::lround(digit.x_advance)));

    const int cw = overlay->cellWidth_, ph = overlay->pitch_;
    const int sw = cw * 3, sh = ph * 2, ox = cw, oy = ph / 2;
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, sw, sh);
    cr = cairo_create(scratch);
    // Cairo passes a failed surface's error on to its context, so one check covers both.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make the console's glyphs: " + std::string(cairo_status_to_string(cairo_status(cr)));
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
        cairo_font_options_destroy(options);
        return nullptr;
    }
    cairo_set_font_options(cr, options);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, glyphSize);
    for (int b = 0; b < 256; ++b) {
        // Set before the skip below, so that a byte that draws nothing owns an empty range.
        overlay->first_[b] = std::uint32_t(overlay->offsets_.size());
        if (b <= 0x20 || b == 0x7F) continue;  // controls and blank draw nothing
        // The scratch is shared, and OVER would leave the previous glyph's pixels in place.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        std::string utf8;
        const char byte = char(b);
        appendUtf8(utf8, &byte, 1);
        cairo_move_to(cr, ox, oy + extents.ascent);
        cairo_show_text(cr, utf8.c_str());
        cairo_surface_flush(scratch);
        const unsigned char* data = cairo_image_surface_get_data(scratch);
        const int stride = cairo_image_surface_get_stride(scratch);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                if (data[y * stride + x] >= 128)
                    overlay->offsets_.push_back({std::int16_t(x - ox), std::int16_t(y - oy)});
    }
    // The closing entry lets blit() read first_[byte + 1] for byte 255 as well.
    overlay->first_[256] = std::uint32_t(overlay->offsets_.size());
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    cairo_font_options_destroy(options);
    return overlay;
}

void Overlay::blit(std::uint32_t* pixels, int stride, unsigned char byte, int x0, int y0) const {
    for (std::uint32_t i = first_[byte]; i < first_[byte + 1]; ++i) {
        const int x = x0 + offsets_[i].dx, y = y0 + offsets_[i].dy;
        // A negative coordinate turns into a huge unsigned one, so one comparison tests both
        // edges.
        if (unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_)) pixels[y * stride + x] = kGrey;
    }
}

void Overlay::draw(std::uint32_t* pixels, int stride, const ConsoleModel& console, bool cursor) const {
    for (int row = 0; row < kConsoleRows; ++row) {
        const int y0 = row * pitch_;
        for (int column = 0; column < kConsoleColumns; ++column) {
            const int x0 = column * cellWidth_;
            // A glyph may reach one cell to the left, so one column past the edge is still drawn:
            // with width 800 and cells of 10, column 80 is drawn and column 81 ends the row.
            if (x0 - cellWidth_ >= width_) break;
            blit(pixels, stride, console.cells[row][column], x0, y0);
        }
    }
    if (cursor) blit(pixels, stride, '_', console.column * cellWidth_, console.row * pitch_);
}

}  // namespace drawkit
