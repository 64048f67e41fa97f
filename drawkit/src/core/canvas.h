// The canvas: an off-screen picture that keeps everything drawn on it. The interface hides the
// drawing library, so that another platform can bring its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drawkit/drawkit.h"

namespace drawkit {

class Font;

struct Pen {
    Colour colour;
    int width;
};

// A box of pixels: columns left .. right-1 and rows top .. bottom-1.
struct Box {
    int left, top, right, bottom;
};

// A point of a path: pixel (x, y) covers [x, x + 1) x [y, y + 1), so its centre is at
// (x + 0.5, y + 0.5).
struct PathPoint {
    double x, y;
};

// Part of the ellipse with centre (cx, cy) and radii rx, ry: the points (cx + rx cos t,
// cy - ry sin t) for t from `from` to `from + span` (counter-clockwise on the screen for a
// positive span). rayArc() (clip.h) finds them from the angles of rays from the centre.
struct Arc {
    double cx, cy, rx, ry, from, span;
};

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void rectangle(const Box& box, const Pen& pen, Colour fill) = 0;
    virtual void ellipse(const Box& box, const Pen& pen, Colour fill) = 0;
    virtual void polygon(const Point* points, int count, const Pen& pen, Colour fill) = 0;
    // A closed path, filled (even-odd) and outlined as a polygon is.
    virtual void path(const PathPoint* points, int count, const Pen& pen, Colour fill) = 0;
    // An open path, stroked as outlines are and round at its ends; one point is a dot.
    virtual void polyline(const PathPoint* points, int count, const Pen& pen) = 0;
    // The arc stroked as an open path is; the slice from the centre to it, filled and outlined
    // as path() is.
    virtual void arc(const Arc& arc, const Pen& pen) = 0;
    virtual void pie(const Arc& arc, const Pen& pen, Colour fill) = 0;
    // Pixel (x, y), which lies on the canvas, takes the colour.
    virtual void setPixel(int x, int y, Colour colour) = 0;
    virtual void text(int x, int y, const char* cp1251, Colour colour) = 0;
    // The em size of later text, and the box text() covers at it.
    virtual void setTextSize(double em) = 0;
    virtual Size textBox(const char* cp1251) = 0;
    virtual void clear(Colour fill) = 0;

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows of XRGB8888 pixels (0x00RRGGBB in a native 32-bit word), stride() words apart.
    virtual const std::uint32_t* pixels() const = 0;
    virtual int stride() const = 0;
    // Pixel by pixel: writable() gives the same rows, every drawing before it finished, to change
    // directly; wrote(box) then tells the drawing library which pixels changed.
    virtual std::uint32_t* writable() = 0;
    virtual void wrote(const Box& box) = 0;
    Rgb at(int x, int y) const {
        const std::uint32_t p = pixels()[y * stride() + x];
        return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
    }

  protected:
    Canvas(int width, int height) : width_(width), height_(height) {}

  private:
    int width_, height_;
};

// An all-black canvas, or null with the reason in error.
std::unique_ptr<Canvas> makeCanvas(int width, int height, const Font& font, double textSize,
                                   std::string& error);

// Writes XRGB8888 rows as a PNG file; false with the reason in error.
bool writePng(const char* path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string& error);

}  // namespace drawkit
