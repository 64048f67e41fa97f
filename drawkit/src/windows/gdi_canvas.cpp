// The canvas on a GDI DIB section. Shapes and text are drawn without antialiasing, as on Cairo,
// so every pixel is untouched or takes the drawing colour, and text drawn twice erases exactly.
// The geometry is the Cairo canvas's: a box covers its pixels from the smaller coordinate up to,
// not including, the larger; a 1-pixel outline lies on the box's outermost pixels; boxes of at
// most two pixels across are all outline. Polygons fill even-odd (ALTERNATE). Outlines wider
// than a pixel are the kit's own, as Cairo strokes them (GDI's wide pens reach up to a pixel
// farther on slants and curves, and miss pixels of round corners).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/canvas.h"
#include "core/clip.h"
#include "core/cp1251.h"
#include "windows/gdi_font.h"
#include "windows/gdi.h"

namespace drawkit {

HFONT createFont(const Font& font, int em) {
    return gdi::CreateFontW(-std::max(em, 1), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, font.face().name.c_str());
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
        kitFont_ = &font;
        gdi::SelectObject(dib_.dc, font_);
        gdi::SetBkMode(dib_.dc, TRANSPARENT);
        gdi::SetTextAlign(dib_.dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        gdi::SetPolyFillMode(dib_.dc, ALTERNATE);
        // Loads the glyphs now rather than in the first frame that draws text.
        SIZE size;
        gdi::GetTextExtentPoint32W(dib_.dc, L"0", 1, &size);
        return true;
    }

    // A shape with a wide outline is drawn first with a 1-pixel outline in the fill colour, so
    // that the fill reaches its path, then stroked along the path through the centres of its
    // border pixels.
    void rectangle(const Box& box, const Pen& pen, Colour fill) override {
        if (smallBox(box, pen)) return;
        use(pen, fill);
        gdi::Rectangle(dib_.dc, box.left, box.top, box.right, box.bottom);
        gdi::GdiFlush();
        if (pen.width < 2) return;
        const double l = box.left + 0.5, t = box.top + 0.5, r = box.right - 0.5, b = box.bottom - 0.5;
        stroke({{l, t}, {r, t}, {r, b}, {l, b}}, pen);
    }

    void ellipse(const Box& box, const Pen& pen, Colour fill) override {
        if (smallBox(box, pen)) return;
        use(pen, fill);
        gdi::Ellipse(dib_.dc, box.left, box.top, box.right, box.bottom);
        gdi::GdiFlush();
        if (pen.width < 2) return;
        const double rx = (double(box.right) - box.left) / 2, ry = (double(box.bottom) - box.top) / 2;
        stroke(ellipseOutline(box.left + rx, box.top + ry, rx - 0.5, ry - 0.5, reach(pen)), pen);
    }

    void polygon(const Point* points, int count, const Pen& pen, Colour fill) override {
        if (count < 2) return;  // a single point has no outline and no inside
        corners_.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) corners_[std::size_t(i)] = {points[i].x, points[i].y};
        draw(pen, fill);
        if (pen.width < 2) return;
        std::vector<PathPoint> centres(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) centres[std::size_t(i)] = {points[i].x + 0.5, points[i].y + 0.5};
        stroke(centres, pen);
    }

    void path(const PathPoint* points, int count, const Pen& pen, Colour fill) override {
        if (count < 2) return;
        corners_.resize(std::size_t(count));
        // A path point's pixel is the one its coordinates fall in.
        for (int i = 0; i < count; ++i)
            corners_[std::size_t(i)] = {LONG(std::floor(points[i].x)), LONG(std::floor(points[i].y))};
        draw(pen, fill);
        if (pen.width >= 2) stroke(std::vector<PathPoint>(points, points + count), pen);
    }

    void polyline(const PathPoint* points, int count, const Pen& pen) override {
        if (count < 1) return;
        const std::uint32_t word = dibWord(pen.colour);
        for (int i = count > 1 ? 1 : 0; i < count; ++i) capsule(points[i > 0 ? i - 1 : 0], points[i], pen.width / 2.0, word);
    }

    // Arcs are the kit's own points, stroked and filled as paths are.
    void arc(const Arc& arc, const Pen& pen) override {
        const std::vector<PathPoint> points = ellipseArc(arc, reach(pen));
        polyline(points.data(), int(points.size()), pen);
    }

    void pie(const Arc& arc, const Pen& pen, Colour fill) override {
        std::vector<PathPoint> points = ellipseArc(arc, reach(pen));
        points.insert(points.begin(), PathPoint{arc.cx, arc.cy});
        path(points.data(), int(points.size()), pen, fill);
    }

    void setPixel(int x, int y, Colour colour) override { dib_.bits[std::size_t(y) * width() + x] = dibWord(colour); }

    // Clipped to the box textBox() gives: some glyphs reach a little left of their origin (Ђ and
    // Ћ at every size), and at a few pixels to the em past the box on other sides.
    void text(int x, int y, const char* cp1251, Colour colour) override {
        const std::wstring wide = decode(cp1251);
        const Size box = boxOf(wide);
        const RECT clip{x, y, x + box.width, y + box.height};
        gdi::SetTextColor(dib_.dc, colour);
        gdi::ExtTextOutW(dib_.dc, x, y, ETO_CLIPPED, &clip, wide.data(), UINT(wide.size()), nullptr);
        gdi::GdiFlush();
    }

    // A font of the new size replaces the old one; where none can be made the old one stays.
    void setTextSize(double em) override {
        HFONT made = createFont(*kitFont_, int(std::lround(em)));
        if (!made) return;
        gdi::SelectObject(dib_.dc, made);
        gdi::DeleteObject(font_);
        font_ = made;
    }

    // The advance and the font's height from the top-left corner, widened to the last glyph's
    // black box and one pixel more where it reaches past its advance (GDI's text sets pixels up to
    // a column past the black box, measured under Wine).
    Size textBox(const char* cp1251) override { return boxOf(decode(cp1251)); }
    Size boxOf(const std::wstring& wide) {
        SIZE size{0, 0};
        gdi::GetTextExtentPoint32W(dib_.dc, wide.data(), int(wide.size()), &size);
        GLYPHMETRICS glyph{};
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        if (!wide.empty() &&
            gdi::GetGlyphOutlineW(dib_.dc, wide.back(), GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR) {
            const LONG ink = size.cx - glyph.gmCellIncX + glyph.gmptGlyphOrigin.x + LONG(glyph.gmBlackBoxX) + 1;
            size.cx = std::max(size.cx, ink);
        }
        return {int(size.cx), int(size.cy)};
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
    std::uint32_t* writable() override {
        gdi::GdiFlush();
        return dib_.bits;
    }
    void wrote(const Box&) override {}  // GDI reads the DIB section's memory as it is

  private:
    // The canvas and as far past it as an outline of the pen reaches.
    Area reach(const Pen& pen) const {
        const double r = pen.width / 2.0 + 1;
        return {-r, -r, width() + r, height() + r};
    }

    // DIBs hold 0x00RRGGBB; the program's colours are 0x00BBGGRR.
    static std::uint32_t dibWord(Colour c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

    // Decoded with the kit's own table, so the letters do not depend on the system's code page.
    static std::wstring decode(const char* cp1251) {
        std::wstring wide;
        for (const char* c = cp1251; *c; ++c) wide.push_back(wchar_t(cp1251ToUnicode(static_cast<unsigned char>(*c))));
        return wide;
    }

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

    // The closed path's outline, pen.width wide: every pixel whose centre lies within half the
    // width of the path, which is the union of a capsule round each edge (round joins). A centre
    // on the outline's border counts on its top and left sides, as in Cairo's rasteriser.
    void stroke(const std::vector<PathPoint>& path, const Pen& pen) {
        const std::uint32_t word = dibWord(pen.colour);
        for (std::size_t i = 0; i < path.size(); ++i)
            capsule(path[i], path[(i + 1) % path.size()], pen.width / 2.0, word);
    }

    void capsule(const PathPoint& a, const PathPoint& b, double radius, std::uint32_t word) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        const double nx = length > 0 ? -dy / length * radius : 0, ny = length > 0 ? dx / length * radius : 0;
        // The band along the edge, as a quadrilateral; the discs at the ends round it off.
        const PathPoint band[4] = {
            {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
        const double top = std::min(a.y, b.y) - radius, bottom = std::max(a.y, b.y) + radius;
        const int first = int(std::clamp(std::floor(top), 0.0, double(height())));
        const int last = int(std::clamp(std::ceil(bottom), 0.0, double(height())));
        for (int y = first; y < last; ++y) {
            // Just below the row's centre: a border through the centre is in on top, out below.
            const double at = y + 0.5 + 1e-9;
            double from = 1e300, to = -1e300;
            for (const PathPoint& end : {a, b}) {
                const double h = radius * radius - (at - end.y) * (at - end.y);
                if (h <= 0) continue;
                from = std::min(from, end.x - std::sqrt(h));
                to = std::max(to, end.x + std::sqrt(h));
            }
            for (int k = 0; length > 0 && k < 4; ++k) {
                const PathPoint& p = band[k];
                const PathPoint& q = band[(k + 1) % 4];
                if ((p.y <= at) == (q.y <= at)) continue;
                const double x = p.x + (at - p.y) * (q.x - p.x) / (q.y - p.y);
                from = std::min(from, x);
                to = std::max(to, x);
            }
            // The pixels whose centres lie in [from, to).
            const int left = int(std::clamp(std::ceil(from - 0.5), 0.0, double(width())));
            const int right = int(std::clamp(std::ceil(to - 0.5), 0.0, double(width())));
            std::uint32_t* row = dib_.bits + std::size_t(y) * width();
            if (left < right) std::fill(row + left, row + right, word);
        }
    }

    void draw(const Pen& pen, Colour fill) {
        use(pen, fill);
        gdi::Polygon(dib_.dc, corners_.data(), int(corners_.size()));
        gdi::GdiFlush();
    }

    // Selects a pen and a brush of these colours, made again only when they change: the 1-pixel
    // pen of the outline, or for a wider outline one of the fill colour, which stroke() covers.
    void use(const Pen& pen, Colour fill) {
        const Colour line = pen.width < 2 ? pen.colour : fill;
        if (!pen_ || line != penColour_) {
            HPEN made = gdi::CreatePen(PS_SOLID, 1, line);
            gdi::SelectObject(dib_.dc, made);
            if (pen_) gdi::DeleteObject(pen_);
            pen_ = made;
            penColour_ = line;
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
    const Font* kitFont_ = nullptr;  // the kit's, which outlives the canvas
    HFONT font_ = nullptr;
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    Colour penColour_ = 0, fillColour_ = 0;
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
