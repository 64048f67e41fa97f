// The kit's font on Windows: a fixed-pitch GDI face with Cyrillic. "Lucida Console" where it is
// installed; elsewhere (Wine has none) the first known monospace face, else any scalable one.
#include <vector>

#include "windows/gdi_font.h"
#include "windows/gdi.h"
#include "windows/text.h"

namespace drawkit {
namespace {

struct Face {
    std::wstring name;
    bool scalable;
};

int CALLBACK collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM into) {
    const std::wstring name = font->lfFaceName;
    // '@' faces are the vertical forms; raster faces come in a few sizes only.
    if (!name.empty() && name[0] != L'@' && (font->lfPitchAndFamily & 3) == FIXED_PITCH)
        reinterpret_cast<std::vector<Face>*>(into)->push_back({name, (type & RASTER_FONTTYPE) == 0});
    return 1;
}

}  // namespace

std::unique_ptr<Font> Font::find(std::string& error) {
    HDC dc = gdi::CreateCompatibleDC(nullptr);
    if (!dc) {
        error = "cannot make a device context to look for fonts";
        return nullptr;
    }
    LOGFONTW wanted{};
    wanted.lfCharSet = RUSSIAN_CHARSET;
    std::vector<Face> faces;
    gdi::EnumFontFamiliesExW(dc, &wanted, collect, reinterpret_cast<LPARAM>(&faces), 0);
    gdi::DeleteDC(dc);
    const Face* chosen = nullptr;
    for (const wchar_t* name : {L"Lucida Console", L"Courier New", L"DejaVu Sans Mono", L"Liberation Mono",
                                L"Consolas", L"Noto Mono", L"FreeMono"}) {
        for (const Face& f : faces)
            if (f.scalable && f.name == name && !chosen) chosen = &f;
    }
    for (const Face& f : faces)
        if (f.scalable && !chosen) chosen = &f;
    if (!chosen) {
        error = "no scalable monospace font with Cyrillic is installed";
        return nullptr;
    }
    return std::make_unique<Font>(std::unique_ptr<FontFace>(new FontFace{chosen->name}),
                                  utf8FromUtf16(chosen->name) + " (GDI)");
}

Font::Font(std::unique_ptr<FontFace> face, std::string name) : face_(std::move(face)), name_(std::move(name)) {}

Font::~Font() = default;

}  // namespace drawkit
