// The kit's font in the page: DejaVu Sans Mono, the face fontconfig gives the kit on Linux,
// shipped inside the page's files (the page has no fontconfig and no system fonts).
#include "posix/cairo_font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace drawkit {
namespace {

constexpr char kFontFile[] = "/fonts/DejaVuSansMono.ttf";

const cairo_user_data_key_t kFaceKey{};

}  // namespace

std::unique_ptr<Font> Font::find(std::string& error) {
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        error = "FreeType cannot start";
        return nullptr;
    }
    FT_Face ftFace = nullptr;
    if (const FT_Error e = FT_New_Face(library, kFontFile, 0, &ftFace)) {
        error = std::string("cannot load the font ") + kFontFile + " (FreeType error " + std::to_string(e) + ")";
        return nullptr;
    }
    // Slight hinting, as Debian's fontconfig gives the face by default: the glyphs then take the
    // same pixels as on the desktop.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, FT_LOAD_TARGET_LIGHT);
    // The FreeType face lives as long as Cairo's face.
    cairo_status_t status = cairo_font_face_status(face);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_font_face_set_user_data(face, &kFaceKey, ftFace, [](void* f) { FT_Done_Face(FT_Face(f)); });
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot load the font ") + kFontFile + ": " + cairo_status_to_string(status);
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    return std::make_unique<Font>(std::unique_ptr<FontFace>(new FontFace{face}),
                                  std::string("DejaVu Sans Mono (") + kFontFile + ")");
}

}  // namespace drawkit
