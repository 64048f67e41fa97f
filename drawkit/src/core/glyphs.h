// The console's glyph shapes, rendered by the platform's text library (posix/cairo_glyphs.cpp,
// windows/gdi_glyphs.cpp): one CP1251 byte at a time, without antialiasing, on a cleared
// coverage mask. The overlay turns the masks into its run lists once, at start-up.
#pragma once

#include <memory>
#include <string>

namespace drawkit {

class Font;

class GlyphRenderer {
  public:
    // Glyphs of size pixels to the em in the font; null with the reason in error.
    static std::unique_ptr<GlyphRenderer> make(const Font& font, double size, std::string& error);
    virtual ~GlyphRenderer() = default;

    // The advance of "0", in pixels.
    virtual double advance() const = 0;
    // Makes the mask width x height pixels; false with the reason in error.
    virtual bool setArea(int width, int height, std::string& error) = 0;
    // Clears the mask and renders the byte's glyph with its cell's top-left corner at (x, y).
    // Returns rows of stride bytes; a pixel of the glyph is a byte of 128 or more.
    virtual const unsigned char* render(unsigned char cp1251, int x, int y, int& stride) = 0;
};

}  // namespace drawkit
