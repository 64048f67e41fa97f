// The kit's font on Windows: a fixed-pitch GDI face with Cyrillic. "Lucida Console" where it is
// installed; elsewhere (Wine has none) the first known monospace face, else any scalable one.
#include <vector>

#include "font.h"
#include "gdi.h"
#include "win32_text.h"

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

std::wstring utf16FromUtf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string utf8FromUtf16(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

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
    return std::unique_ptr<Font>(new Font(chosen->name, utf8FromUtf16(chosen->name) + " (GDI)"));
}

Font::~Font() = default;

}  // namespace drawkit
