#include "posix/cairo_font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace drawkit {

std::unique_ptr<Font> Font::find(std::string& error) {
    // A bare family name may match a proportional face; asking for mono spacing keeps the
    // fallback monospace.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Lucida Console:spacing=mono"));
    if (!pattern) {
        error = "fontconfig cannot parse the font request";
        return nullptr;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        if (match) FcPatternDestroy(match);
        error = "fontconfig finds no monospace font (install fonts-dejavu-core)";
        return nullptr;
    }
    FcChar8* family = nullptr;
    std::string name = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                           ? reinterpret_cast<const char*>(family)
                           : "?";
    name += std::string(" (") + reinterpret_cast<const char*>(file) + ")";
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot load the font ") + name;
        cairo_font_face_destroy(face);
        return nullptr;
    }
    return std::make_unique<Font>(std::unique_ptr<FontFace>(new FontFace{face}), std::move(name));
}

}  // namespace drawkit

// What LeakSanitizer is not to report in a program on the kit, checked with ASan: what the
// libraries beneath it keep for the whole process and free nowhere, outside the kit's reach
// (fontconfig's configuration, read at the first font lookup; a buffer of D-Bus's, whose session
// bus SDL's video start connects to), and no count of them at exit. Weak, so that a program's
// own settings take their place.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
extern "C" __attribute__((weak)) const char* __asan_default_options() { return "print_suppressions=0"; }
