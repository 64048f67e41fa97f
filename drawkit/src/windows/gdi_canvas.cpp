// The canvas on a GDI DIB section. Shapes and text are drawn without antialiasing, as on Cairo,
// so every pixel is untouched or takes the drawing colour, and text drawn twice erases exactly.
// The geometry is the Cairo canvas's: a box covers its pixels from the smaller coordinate up to,
// not including, the larger; a 1-pixel outline lies on the box's outermost pixels; boxes of at
// most two pixels across are all outline. Polygons fill even-odd (ALTERNATE).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/canvas.h"
#include "core/cp1251.h"
#include "core/font.h"
#include "windows/gdi.h"

namespace drawkit {

HFONT createFont(const Font& font, int em) {
    return gdi::CreateFontW(-std::max(em, 1), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, font.face().c_str());
}

BITMAPINFO topDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

bool Dib::make(int width, int height, std::string& error) {
    const BITMAPINFO info = topDownInfo(width, height);
    dc = gdi::CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = dc ? gdi::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr;
    if (!bitmap || !pixels) {
        error = "cannot make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (GDI error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bits = static_cast<std::uint32_t*>(pixels);
    previous = gdi::SelectObject(dc, bitmap);
    std::memset(bits, 0, std::size_t(width) * height * 4);
    return true;
}

Dib::~Dib() {
    if (dc && previous) gdi::SelectObject(dc, previous);
    if (bitmap) gdi::DeleteObject(bitmap);
    if (dc) gdi::DeleteDC(dc);
}

namespace {

class GdiCanvas final : public Canvas {
  public:
    GdiCanvas(int width, int height) : Canvas(width, height) {}
    ~GdiCanvas() override {
        if (dib_.dc) {
            gdi::SelectObject(dib_.dc, gdi::GetStockObject(BLACK_PEN));
            gdi::SelectObject(dib_.dc, gdi::GetStockObject(BLACK_BRUSH));
            gdi::SelectObject(dib_.dc, gdi::GetStockObject(SYSTEM_FONT));
        }
        if (pen_) gdi::DeleteObject(pen_);
        if (brush_) gdi::DeleteObject(brush_);
        if (font_) gdi::DeleteObject(font_);
    }

    bool setUp(const Font& font, double textSize, std::string& error) {
        if (!dib_.make(width(), height(), error)) return false;
        font_ = createFont(font, int(std::lround(textSize)));
        if (!font_) {
            error = "cannot make the canvas font " + font.name();
            return false;
        }
        gdi::SelectObject(dib_.dc, font_);
        gdi::SetBkMode(dib_.dc, TRANSPARENT);
        gdi::SetTextAlign(dib_.dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        gdi::SetPolyFillMode(dib_.dc, ALTERNATE);
        // Loads the glyphs now rather than in the first frame that draws text.
        SIZE size;
        gdi::GetTextExtentPoint32W(dib_.dc, L"0", 1, &size);
        return true;
    }

    void rectangle(const Box& box, const Pen& pen, Colour fill) override {
        if (smallBox(box, pen)) return;
        use(pen, fill);
        gdi::Rectangle(dib_.dc, box.left, box.top, box.right, box.bottom);
        gdi::GdiFlush();
    }

    void ellipse(const Box& box, const Pen& pen, Colour fill) override {
        if (smallBox(box, pen)) return;
        use(pen, fill);
        gdi::Ellipse(dib_.dc, box.left, box.top, box.right, box.bottom);
        gdi::GdiFlush();
    }

    void polygon(const Point* points, int count, const Pen& pen, Colour fill) override {
        if (count < 2) return;  // a single point has no outline and no inside
        corners_.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) corners_[std::size_t(i)] = {points[i].x, points[i].y};
        draw(pen, fill);
    }

    void path(const PathPoint* points, int count, const Pen& pen, Colour fill) override {
        if (count < 2) return;
        corners_.resize(std::size_t(count));
        // A path point's pixel is the one its coordinates fall in.
        for (int i = 0; i < count; ++i)
            corners_[std::size_t(i)] = {LONG(std::floor(points[i].x)), LONG(std::floor(points[i].y))};
        draw(pen, fill);
    }

    void text(int x, int y, const char* cp1251, Colour colour) override {
        // Decoded with the kit's own table, so the letters do not depend on the system's code page.
        std::wstring wide;
        for (const char* c = cp1251; *c; ++c) wide.push_back(wchar_t(cp1251ToUnicode(static_cast<unsigned char>(*c))));
        gdi::SetTextColor(dib_.dc, colour);
        gdi::TextOutW(dib_.dc, x, y, wide.data(), int(wide.size()));
        gdi::GdiFlush();
    }

    void clear(Colour fill) override {
        HBRUSH brush = gdi::CreateSolidBrush(fill);
        const RECT all{0, 0, width(), height()};
        FillRect(dib_.dc, &all, brush);
        gdi::DeleteObject(brush);
        gdi::GdiFlush();
    }

    const std::uint32_t* pixels() const override { return dib_.bits; }
    int stride() const override { return width(); }

  private:
    // Boxes of at most two pixels across are all outline; empty ones draw nothing. (Sizes in 64
    // bits, which no box's corners overflow.)
    bool smallBox(const Box& box, const Pen& pen) {
        const long long w = (long long)box.right - box.left, h = (long long)box.bottom - box.top;
        if (w > 2 && h > 2) return false;
        if (w > 0 && h > 0) {
            HBRUSH brush = gdi::CreateSolidBrush(pen.colour);
            const RECT r{box.left, box.top, box.right, box.bottom};
            FillRect(dib_.dc, &r, brush);
            gdi::DeleteObject(brush);
            gdi::GdiFlush();
        }
        return true;
    }

    void draw(const Pen& pen, Colour fill) {
        use(pen, fill);
        gdi::Polygon(dib_.dc, corners_.data(), int(corners_.size()));
        gdi::GdiFlush();
    }

    // Selects a pen and a brush of these colours, made again only when they change. A pen wider
    // than a pixel is geometric and joins round, as the Cairo canvas's outlines do: no corner
    // reaches more than half its width past the path, which the kit's changed rows rely on.
    void use(const Pen& pen, Colour fill) {
        if (!pen_ || pen.colour != penColour_ || pen.width != penWidth_) {
            HPEN made = gdi::CreatePen(PS_SOLID, std::max(pen.width, 1), pen.colour);
            gdi::SelectObject(dib_.dc, made);
            if (pen_) gdi::DeleteObject(pen_);
            pen_ = made;
            penColour_ = pen.colour;
            penWidth_ = pen.width;
        }
        if (!brush_ || fill != fillColour_) {
            HBRUSH made = gdi::CreateSolidBrush(fill);
            gdi::SelectObject(dib_.dc, made);
            if (brush_) gdi::DeleteObject(brush_);
            brush_ = made;
            fillColour_ = fill;
        }
    }

    Dib dib_;
    HFONT font_ = nullptr;
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    Colour penColour_ = 0, fillColour_ = 0;
    int penWidth_ = 0;
    std::vector<POINT> corners_;
};

}  // namespace

std::unique_ptr<Canvas> makeCanvas(int width, int height, const Font& font, double textSize,
                                   std::string& error) {
    auto canvas = std::make_unique<GdiCanvas>(width, height);
    if (!canvas->setUp(font, textSize, error)) {
        error = "cannot make the canvas: " + error;
        return nullptr;
    }
    return canvas;
}

}  // namespace drawkit
