// The page's font, DejaVu Sans Mono cut to CP1251's characters at build time, draws each of them
// as the whole font does, pixel for pixel: in the canvas's unantialiased text and the dialog's
// grey, slightly hinted text, at every size from 8 to 48 pixels. Drawn with this machine's Cairo
// and FreeType; WEB_FONT names the cut font, SYSTEM_FONT the whole one.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cp1251.h"

namespace {

// Every CP1251 character but the controls, as UTF-8, by the kit's own table.
std::string cp1251Text() {
    std::string bytes;
    for (int byte = 0x20; byte < 0x100; ++byte)
        if (byte != 0x7F) bytes += char(byte);
    std::string utf8;
    drawkit::appendUtf8(utf8, bytes.data(), bytes.size());
    return utf8;
}

struct Mode {
    const char* name;
    cairo_antialias_t antialias;
    cairo_hint_style_t hinting;
};

class Font {
public:
    Font(FT_Library library, const char* file) {
        if (FT_New_Face(library, file, 0, &face_) != 0) face_ = nullptr;
    }
    ~Font() {
        if (face_) FT_Done_Face(face_);
    }
    bool loaded() const { return face_ != nullptr; }

    // The text on a white line, as the page's font face is made (a light load target).
    std::vector<unsigned char> draw(const std::string& text, double size, const Mode& mode) const {
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(face_, FT_LOAD_TARGET_LIGHT);
        const int width = int(size * 0.7 * 260), height = int(size * 1.6);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, mode.antialias);
        cairo_font_options_set_hint_style(options, mode.hinting);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, size);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, 2, size * 1.2);
        cairo_show_text(cr, text.c_str());
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> pixels(data, data + std::size_t(cairo_image_surface_get_stride(surface)) * height);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_font_face_destroy(face);
        return pixels;
    }

private:
    FT_Face face_ = nullptr;
};

TEST(PageFont, DrawsEveryCp1251CharacterAsTheWholeFont) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    {
        const Font cut(library, WEB_FONT), whole(library, SYSTEM_FONT);
        ASSERT_TRUE(cut.loaded()) << WEB_FONT;
        ASSERT_TRUE(whole.loaded()) << SYSTEM_FONT;
        const std::string text = cp1251Text();
        const Mode modes[] = {{"the canvas's unantialiased text", CAIRO_ANTIALIAS_NONE, CAIRO_HINT_STYLE_DEFAULT},
                              {"the dialog's grey text", CAIRO_ANTIALIAS_GRAY, CAIRO_HINT_STYLE_SLIGHT}};
        for (const Mode& mode : modes) {
            for (int size = 8; size <= 48; ++size) {
                const auto drawn = cut.draw(text, size, mode);
                ASSERT_NE(std::count(drawn.begin(), drawn.end(), 0xFF), std::ptrdiff_t(drawn.size()))
                    << mode.name << " at " << size << " px: nothing drawn";
                EXPECT_TRUE(drawn == whole.draw(text, size, mode)) << mode.name << " at " << size << " px";
            }
        }
    }
    FT_Done_FreeType(library);
}

}  // namespace
