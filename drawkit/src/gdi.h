// GDI helpers shared by the Windows canvas, the console's glyphs and the window: <windows.h>
// without its min/max macros, fonts of the kit's face, and 32-bit device-independent bitmaps.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>

namespace drawkit {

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
