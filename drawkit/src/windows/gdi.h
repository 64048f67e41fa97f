// GDI helpers shared by the Windows canvas, the console's glyphs and the window: <windows.h>
// without its min/max macros, fonts of the kit's face, and 32-bit device-independent bitmaps.
#pragma once

#include "drawkit/drawkit.h"  // <windows.h> without its min/max macros

#include <cstdint>
#include <string>

namespace drawkit {

// The GDI entry points the kit draws with. They are loaded by name from gdi32.dll before main
// (the kit links no GDI import); a missing one ends the program at once with a message box
// titled "Фатальная ошибка" that names it, and exit code 3, the code of an abort.
#define DRAWKIT_GDI_ENTRIES(X)                                                                         \
    X(CreateCompatibleDC) X(CreateDIBSection) X(CreateFontW) X(CreatePen) X(CreateSolidBrush)          \
    X(DeleteDC) X(DeleteObject) X(Ellipse) X(EnumFontFamiliesExW) X(ExtTextOutW) X(GdiFlush)          \
    X(GetGlyphOutlineW) X(GetDeviceCaps) X(GetStockObject) X(GetTextExtentPoint32W) X(Polygon)         \
    X(Rectangle) X(SelectObject) X(SetBkMode) X(SetPolyFillMode) X(SetTextAlign) X(SetTextColor)       \
    X(StretchDIBits) X(TextOutW)

namespace gdi {
#define DRAWKIT_GDI_DECLARE(name) extern decltype(&::name) name;
DRAWKIT_GDI_ENTRIES(DRAWKIT_GDI_DECLARE)
#undef DRAWKIT_GDI_DECLARE
}  // namespace gdi

class Font;

// The kit's face at em pixels to the em, without antialiasing, with Cyrillic.
HFONT createFont(const Font& font, int em);

// A top-down 32-bit DIB section selected into a memory DC: rows of XRGB8888 pixels (blue in the
// low byte, as Canvas::pixels() has them), width words apart.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    std::uint32_t* bits = nullptr;

    // All black; false with the reason in error.
    bool make(int width, int height, std::string& error);
    ~Dib();
};

// A BITMAPINFO for rows of width x height XRGB8888 pixels, top row first.
BITMAPINFO topDownInfo(int width, int height);

}  // namespace drawkit
