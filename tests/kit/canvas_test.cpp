// The drawing operations, checked on the canvas's pixels through the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "drawkit/headless.h"
#include "core/kit.h"
#include "png_read.h"

namespace dk = drawkit;
namespace hl = drawkit::headless;

namespace {

constexpr dk::Colour kGreen = 0x008000, kRed = 0x0000FF, kBlack = 0;

// Runs body on a fresh 200 x 150 canvas with a green outline and a red fill.
std::function<void()> body;
int program() {
    dk::createWindow(200, 150);
    dk::setOutline(kGreen, 1);
    dk::setFill(kRed);
    body();
    return 0;
}
void draw(std::function<void()> f) {
    body = std::move(f);
    hl::run(program);
}

std::vector<dk::Colour> canvas() {
    std::vector<dk::Colour> all;
    for (int y = 0; y < hl::height(); ++y)
        for (int x = 0; x < hl::width(); ++x) all.push_back(hl::pixel(x, y));
    return all;
}

struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // of the non-black pixels
};
Bounds drawnBounds() {
    Bounds b;
    for (int y = 0; y < hl::height(); ++y)
        for (int x = 0; x < hl::width(); ++x)
            if (hl::pixel(x, y) != kBlack) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

}  // namespace

TEST(Canvas, StartsAllBlack) {
    draw([] {});
    EXPECT_EQ(hl::width(), 200);
    EXPECT_EQ(hl::height(), 150);
    for (dk::Colour c : canvas()) ASSERT_EQ(c, kBlack);
}

TEST(Canvas, ShapesFillExactlyTheirBox) {
    // The box of (10.9, 20.2)-(110.7, 70.99) is columns 10..109 and rows 20..69: truncated.
    for (bool isEllipse : {false, true}) {
        SCOPED_TRACE(isEllipse ? "ellipse" : "rectangle");
        draw([=] { isEllipse ? dk::ellipse(10.9, 20.2, 110.7, 70.99) : dk::rectangle(10.9, 20.2, 110.7, 70.99); });
        const Bounds b = drawnBounds();
        EXPECT_EQ(b.left, 10);
        EXPECT_EQ(b.top, 20);
        EXPECT_EQ(b.right, 110);
        EXPECT_EQ(b.bottom, 70);
        EXPECT_EQ(hl::pixel(60, 45), kRed) << "filled";
        EXPECT_EQ(hl::pixel(10, 45), kGreen) << "outlined at the left edge";
        EXPECT_EQ(hl::pixel(109, 45), kGreen) << "outlined at the right edge";
        EXPECT_EQ(hl::pixel(60, 20), kGreen);
        EXPECT_EQ(hl::pixel(60, 69), kGreen);
        EXPECT_EQ(hl::pixel(10, 20), isEllipse ? kBlack : kGreen) << "the box's corner";
    }
}

namespace {

// The distance from (px, py) to the ellipse x²/a² + y²/b² = 1, negative inside: the closest
// point by bisection along the normal, as in Eberly's "Distance from a point to an ellipse".
double signedDistanceToEllipse(double a, double b, double px, double py) {
    double e0 = a, e1 = b, y0 = std::fabs(px), y1 = std::fabs(py);
    if (e0 < e1) {
        std::swap(e0, e1);
        std::swap(y0, y1);
    }
    const double g = (y0 / e0) * (y0 / e0) + (y1 / e1) * (y1 / e1) - 1;
    double d;
    if (y1 > 0 && y0 > 0) {
        const double z0 = y0 / e0, z1 = y1 / e1, r0 = (e0 / e1) * (e0 / e1), n0 = r0 * z0;
        double s0 = z1 - 1, s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1, s = 0;
        for (int i = 0; i < 200; ++i) {
            s = (s0 + s1) / 2;
            if (s == s0 || s == s1) break;
            const double h = (n0 / (s + r0)) * (n0 / (s + r0)) + (z1 / (s + 1)) * (z1 / (s + 1)) - 1;
            if (h > 0) {
                s0 = s;
            } else if (h < 0) {
                s1 = s;
            } else {
                break;
            }
        }
        d = std::hypot(r0 * y0 / (s + r0) - y0, y1 / (s + 1) - y1);
    } else if (y1 > 0) {  // on the minor axis
        d = std::fabs(y1 - e1);
    } else if (e0 * y0 < e0 * e0 - e1 * e1) {  // on the major axis, nearer the middle than the curve's centre
        const double x = e0 * y0 / (e0 * e0 - e1 * e1);
        d = std::hypot(e0 * x - y0, e1 * std::sqrt(1 - x * x));
    } else {
        d = std::fabs(y0 - e0);
    }
    return g < 0 ? -d : d;
}

}  // namespace

// The ellipse against the ideal one inscribed in its box, pixel by pixel: a pixel whose centre is
// more than half a pixel outside is black, one more than half a pixel inside is drawn, the
// one-pixel outline lies along the curve and the fill inside it; the half-pixel bands either side
// of the two curves may go either way.
TEST(Canvas, EllipseFollowsTheInscribedCurve) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
    } const cases[] = {
        {"wide, even", 10, 40, 190, 80},    {"wide, odd", 5, 100, 126, 133}, {"tall, odd", 60, 5, 91, 146},
        {"square, even", 100, 20, 140, 60}, {"square, odd", 100, 60, 141, 101}, {"small 7 x 6", 150, 10, 157, 16},
        {"small 5 x 4", 20, 20, 25, 24},    {"small 4 x 4", 30, 30, 34, 34},    {"small 3 x 3", 40, 40, 43, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw([&] { dk::ellipse(c.left, c.top, c.right, c.bottom); });
        const double a = (c.right - c.left) / 2.0, b = (c.bottom - c.top) / 2.0;
        const double cx = c.left + a, cy = c.top + b;
        int wrong = 0, drawn = 0;
        std::string first;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const double d = signedDistanceToEllipse(a, b, x + 0.5 - cx, y + 0.5 - cy);
                const dk::Colour p = hl::pixel(x, y);
                drawn += p != kBlack;
                const bool ok = d > 0.5 ? p == kBlack : d >= -0.5 ? p != kRed : d >= -1.5 ? p != kBlack : p == kRed;
                if (!ok && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + " at " + std::to_string(d) + " from the curve";
            }
        EXPECT_EQ(wrong, 0) << "the first at " << first;
        EXPECT_GT(drawn, 0);
        // The outline closes round the fill: the ends of every drawn run across a row or down a
        // column are outline.
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                if (hl::pixel(x, y) != kRed) continue;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int ex = x, ey = y;
                    while (hl::pixel(ex + dx, ey + dy) == kRed) ex += dx, ey += dy;
                    ASSERT_EQ(hl::pixel(ex + dx, ey + dy), kGreen) << "fill meets black past " << ex << "," << ey;
                }
            }
    }
}

namespace {

// The distance from (px, py) to the closed path through corners, negative inside (even-odd).
double signedDistanceToPolygon(const std::vector<std::pair<double, double>>& corners, double px, double py) {
    double d = 1e300;
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const auto [ax, ay] = corners[j];
        const auto [bx, by] = corners[i];
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0;
        d = std::min(d, std::hypot(ax + t * dx - px, ay + t * dy - py));
        if ((ay > py) != (by > py) && px < ax + (py - ay) * dx / dy) inside = !inside;
    }
    return inside ? -d : d;
}

}  // namespace

// Outlines of every width, the same on every canvas. Across a straight edge through border pixel
// c, an outline w wide covers c - w/2 .. c + (w-1)/2 (rounded down): the odd pixel of an even
// width falls toward the smaller coordinate, and the fill runs between. Everywhere, a pixel whose
// centre is more than half a pixel beyond half the width from the path is outside or filled as
// it should be, one more than half a pixel within it is outline; the half-pixel bands between
// may go either way, and the fill never meets the black outside.
TEST(Canvas, OutlinesOfEveryWidthLieAcrossThePath) {
    struct Shape {
        const char* name;
        std::function<void()> draw;
        std::function<double(double x, double y)> distance;  // to the path, negative inside
        // Where a straight edge crosses the middle row and column: the box whose border pixels
        // the path runs through, or none.
        bool straight;
        int left, top, right, bottom;
    };
    const auto box = [](int l, int t, int r, int b) {
        return std::vector<std::pair<double, double>>{{l + 0.5, t + 0.5}, {r - 0.5, t + 0.5}, {r - 0.5, b - 0.5},
                                                      {l + 0.5, b - 0.5}};
    };
    const Shape shapes[] = {
        {"rectangle", [] { dk::rectangle(20, 30, 60, 91); },
         [=](double x, double y) { return signedDistanceToPolygon(box(20, 30, 60, 91), x, y); },
         true, 20, 30, 60, 91},
        {"square polygon",
         [] {
             const dk::Point p[] = {{120, 30}, {170, 30}, {170, 90}, {120, 90}};
             dk::polygon(p, 4);
         },
         [=](double x, double y) { return signedDistanceToPolygon(box(120, 30, 171, 91), x, y); },
         true, 120, 30, 171, 91},
        {"slanted polygon",
         [] {
             const dk::Point p[] = {{20, 20}, {150, 45}, {110, 130}, {35, 100}};
             dk::polygon(p, 4);
         },
         [](double x, double y) {
             return signedDistanceToPolygon({{20.5, 20.5}, {150.5, 45.5}, {110.5, 130.5}, {35.5, 100.5}}, x, y);
         },
         false, 0, 0, 0, 0},
        {"ellipse", [] { dk::ellipse(30, 25, 171, 126); },
         [](double x, double y) { return signedDistanceToEllipse(70, 50, x - 100.5, y - 75.5); }, false, 0, 0, 0, 0},
        {"circle", [] { dk::ellipse(60, 35, 140, 115); },
         [](double x, double y) { return signedDistanceToEllipse(39.5, 39.5, x - 100, y - 75); }, false, 0, 0, 0, 0},
    };
    for (const Shape& shape : shapes)
        for (int width = 1; width <= 5; ++width) {
            SCOPED_TRACE(std::string(shape.name) + ", width " + std::to_string(width));
            draw([&] {
                dk::setOutline(kGreen, width);
                shape.draw();
            });
            const double half = width / 2.0;
            int wrong = 0;
            std::string first;
            for (int y = 0; y < 150; ++y)
                for (int x = 0; x < 200; ++x) {
                    const double d = shape.distance(x + 0.5, y + 0.5);
                    const dk::Colour p = hl::pixel(x, y);
                    const bool ok = d > half + 0.5    ? p == kBlack
                                    : d > half - 0.5  ? p != kRed
                                    : d > -half + 0.5 ? p == kGreen || width == 1
                                    : d > -half - 0.5 ? p != kBlack
                                                      : p == kRed;
                    if (!ok && wrong++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + " at " + std::to_string(d);
                    if (p == kRed)
                        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                            if (hl::pixel(x + dx, y + dy) == kBlack && wrong++ == 0)
                                first = "fill beside black at " + std::to_string(x) + "," + std::to_string(y);
                }
            EXPECT_EQ(wrong, 0) << "the first at " << first;
            if (!shape.straight) continue;
            // Across the middle row and the middle column: black, outline, fill, outline, black.
            const auto across = [&](int from, int to, int at, bool row) {
                std::string seen, want;
                for (int i = from - 8; i < to + 8; ++i) {
                    const dk::Colour p = row ? hl::pixel(i, at) : hl::pixel(at, i);
                    seen += p == kBlack ? '.' : p == kGreen ? 'o' : p == kRed ? 'f' : '?';
                    const auto covers = [&](int c) { return i >= c - width / 2 && i <= c + (width - 1) / 2; };
                    want += covers(from) || covers(to - 1) ? 'o' : i > from && i < to - 1 ? 'f' : '.';
                }
                EXPECT_EQ(seen, want) << (row ? "row " : "column ") << at;
            };
            across(shape.left, shape.right, (shape.top + shape.bottom) / 2, true);
            across(shape.top, shape.bottom, (shape.left + shape.right) / 2, false);
        }
}

TEST(Canvas, CornerOrderDoesNotMatter) {
    using Shape = void (*)(double, double, double, double);
    for (Shape shape : {Shape(dk::rectangle), Shape(dk::ellipse)}) {
        draw([=] { shape(30, 40, 170, 100); });
        const auto reference = canvas();
        const double corners[][4] = {{170, 100, 30, 40}, {30, 100, 170, 40}, {170, 40, 30, 100}};
        for (const auto& c : corners) {
            draw([=] { shape(c[0], c[1], c[2], c[3]); });
            EXPECT_EQ(canvas(), reference) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
        }
    }
}

// Thick outlines join round, as GDI's wide pens do. Past the tip of a sharp triangle (18 degrees
// across, leaning a little to the right) only the join reaches: it covers the pixels within half
// the pen's width of the tip and no farther, where a mitre would run on some 30 pixels and a
// bevel stop within one.
TEST(Canvas, ThickOutlinesJoinRound) {
    constexpr int kTipX = 83, kTipY = 57, kPen = 10;
    draw([] {
        dk::setOutline(kGreen, kPen);
        const dk::Point triangle[] = {{kTipX, kTipY}, {97, 138}, {71, 140}};
        dk::polygon(triangle, 3);
    });
    int wrong = 0;
    std::string first;
    for (int y = kTipY - 4 * kPen; y <= kTipY - 2; ++y)
        for (int x = kTipX - 2 * kPen; x <= kTipX + 2 * kPen; ++x) {
            const double d = std::hypot(x - kTipX, y - kTipY);
            const dk::Colour p = hl::pixel(x, y);
            const bool ok = d < kPen / 2.0 - 1 ? p == kGreen : d > kPen / 2.0 + 1 ? p == kBlack : true;
            if (!ok && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(wrong, 0) << "the first at " << first;
    EXPECT_EQ(hl::pixel(kTipX + 1, 120), kRed) << "filled inside the outline";
}

TEST(Canvas, CrossingPolygonFillsBothTriangles) {
    // A bow tie: the edges 0-1 and 2-3 cross at (60, 60).
    draw([] {
        const dk::Point bowTie[] = {{10, 10}, {110, 110}, {110, 10}, {10, 110}};
        dk::polygon(bowTie, 4);
    });
    EXPECT_EQ(hl::pixel(20, 60), kRed) << "left triangle";
    EXPECT_EQ(hl::pixel(100, 60), kRed) << "right triangle";
    EXPECT_EQ(hl::pixel(60, 20), kBlack) << "above the crossing";
    EXPECT_EQ(hl::pixel(60, 100), kBlack) << "below the crossing";
    EXPECT_EQ(hl::pixel(10, 60), kGreen) << "closing edge 3-0";
    EXPECT_EQ(hl::pixel(110, 60), kGreen) << "edge 1-2";
    EXPECT_EQ(hl::pixel(60, 60), kGreen) << "the crossing";
}

TEST(Canvas, TextHangsFromItsTopLeftAndErasesExactly) {
    const char text[] = "\xC9\xF6 Ag|";  // Йц Ag|: a breve above, a descender below
    draw([&] { dk::text(20, 30, text); });
    const Bounds b = drawnBounds();
    EXPECT_GE(b.left, 20);
    EXPECT_GE(b.top, 30);
    EXPECT_LT(b.top, 40) << "starts near its top";
    EXPECT_GT(b.right, 60) << "drew its glyphs";
    int green = 0;
    for (dk::Colour c : canvas()) {
        ASSERT_TRUE(c == kBlack || c == kGreen) << "no antialiasing";
        green += c == kGreen;
    }
    EXPECT_GT(green, 50);

    draw([&] {
        dk::text(20, 30, text);
        dk::setOutline(kBlack, 1);
        dk::text(20, 30, text);
    });
    for (dk::Colour c : canvas()) ASSERT_EQ(c, kBlack);
}

TEST(Canvas, ClearUsesTheFillColourInItsByteOrder) {
    // 0x00BBGGRR, asymmetric so that a red/blue swap shows.
    draw([] {
        dk::rectangle(5, 5, 50, 50);
        dk::setFill(0x00123456);
        dk::clear();
    });
    const dk::Rgb raw = dk::kit().handoff.canvas()->at(100, 100);
    EXPECT_EQ(raw.r, 0x56);
    EXPECT_EQ(raw.g, 0x34);
    EXPECT_EQ(raw.b, 0x12);
    for (dk::Colour c : canvas()) ASSERT_EQ(c, 0x00123456u);

    // The PNG holds the same bytes.
    const std::string path = testing::TempDir() + "canvas_clear.png";
    ASSERT_TRUE(hl::savePng(path.c_str(), false));
    const pngtest::Image png = pngtest::read(path);
    ASSERT_FALSE(png.pixels.empty());
    EXPECT_EQ(png.at(0, 0), 0x563412u);
}

TEST(Canvas, ShapesFarOutsideOrDegenerateAreSafe) {
    draw([] {
        dk::ellipse(1e300, -1e300, 5e9, 0);     // out of range: nothing
        dk::rectangle(-1e12, 10, 1e12, 20);     // a band across the whole canvas
        dk::ellipse(50, 50, 50, 90);            // empty: nothing
        dk::ellipse(0.0 / 0.0, 1, 2, 3);        // NaN
        const dk::Point distant[] = {{0, 0}, {2000000000, 5}, {5, 5}};
        dk::polygon(distant, 3);
        dk::polygon(nullptr, 4);
    });
    for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(hl::pixel(x, 10), kGreen);
        ASSERT_EQ(hl::pixel(x, 15), kRed);
    }
    EXPECT_EQ(hl::pixel(50, 70), kBlack);
}

// Shapes partly on the canvas that reach far past the rasteriser's range: what falls on the
// canvas is drawn, as the same shape's analytic outline says.
TEST(Canvas, HugeShapesDrawWhatFallsOnTheCanvas) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::function<dk::Colour(int x, int y)> expected;  // kAny where any colour will do
    };
    constexpr dk::Colour kAny = 0xFFFFFFFF;
    const auto all = [](dk::Colour c) { return [c](int, int) { return c; }; };
    const Case cases[] = {
        {"canvas deep inside an ellipse", [] { dk::ellipse(-4.3e6, -4.3e6, 4.3e6, 4.3e6); }, all(kRed)},
        // Corners at the ends of the coordinate range, a box 2^31 pixels across.
        {"canvas inside an ellipse across the whole range", [] { dk::ellipse(-2e9, -2e9, 2e9, 2e9); }, all(kRed)},
        {"the same, its corners the other way round", [] { dk::ellipse(2e9, -2e9, -2e9, 2e9); }, all(kRed)},
        {"flat ellipse across the whole range", [] { dk::ellipse(-2e9, 61, 2e9, 94); },
         [](int, int y) { return y < 61 || y > 93 ? kBlack : y == 61 || y == 93 ? kGreen : kRed; }},
        {"canvas deep inside a polygon",
         [] {
             const dk::Point p[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
             dk::polygon(p, 3);
         },
         all(kRed)},
        // The top of an ellipse 1e7 across: flat to a thousandth of a pixel over the canvas, its
        // outline the whole of row 50.
        {"flat top of an ellipse", [] { dk::ellipse(100 - 5e6, 50, 100 + 5e6, 50 + 1e7); },
         [](int, int y) { return y < 50 ? kBlack : y == 50 ? kGreen : kRed; }},
        // The right end of a wide ellipse, at x = 99 on the row of its centre.
        {"right end of a wide ellipse", [] { dk::ellipse(-8e6, 75 - 1e6, 100, 75 + 1e6); },
         [](int x, int y) { return y != 75 ? kAny : x < 99 ? kRed : x == 99 ? kGreen : kBlack; }},
        // The same shape as a polygon, once in range and once reaching far: the same pixels.
        {"long thin polygon",
         [] {
             const dk::Point p[] = {{-10, 20}, {2000000000, 20}, {2000000000, 60}, {-10, 60}};
             dk::polygon(p, 4);
         },
         [](int, int y) { return y < 20 || y > 60 ? kBlack : y == 20 || y == 60 ? kGreen : kRed; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(c.draw);
        int wrong = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const dk::Colour want = c.expected(x, y);
                if (want != kAny) wrong += hl::pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Canvas, HugeOutlineWidthCoversTheCanvas) {
    draw([] {
        dk::setOutline(kGreen, 2147483647);
        dk::rectangle(10, 10, 20, 20);
        dk::setOutline(kGreen, -5);  // counts as 1
        dk::setFill(kBlack);
        dk::rectangle(100, 100, 110, 110);
    });
    EXPECT_EQ(hl::pixel(199, 0), kGreen) << "a stroke wider than the canvas covers it";
    EXPECT_EQ(hl::pixel(100, 100), kGreen) << "the second outline is one pixel wide";
    EXPECT_EQ(hl::pixel(101, 101), kBlack);
}

TEST(Canvas, OperationWithoutWindowFails) {
    EXPECT_THROW(hl::run([] {
        dk::setFill(0);
        return 0;
    }), hl::Failure);
}

// rgb() is the program's colour as the canvas keeps it: red in the low byte, each part cut to
// its byte, usable where a constant is needed.
TEST(Canvas, RgbGivesTheColourTheCanvasDraws) {
    static_assert(dk::rgb(0x12, 0x34, 0x56) == 0x563412);
    static_assert(dk::rgb(0x1FF, 0, 0x100) == 0x0000FF, "each part is a byte");
    const hl::Result r = hl::run([] {
        dk::createWindow(30, 20);
        dk::setOutline(dk::rgb(200, 40, 7), 1);
        dk::setFill(dk::rgb(200, 40, 7));
        dk::rectangle(2, 3, 12, 9);
        return 0;
    });
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(hl::pixel(5, 5), 0x0728C8u);
    EXPECT_EQ(hl::pixel(20, 15), kBlack);
}

TEST(Canvas, ConsoleTextStaysOffTheCanvas) {
    const hl::Result r = hl::run([] {
        dk::createWindow(400, 250);
        std::printf("grey \xCF\xF0\xE8\n");
        std::fflush(stdout);
        dk::sleep(10);
        return 0;
    });
    EXPECT_EQ(r.out, "grey \xCF\xF0\xE8\n");
    for (dk::Colour c : canvas()) ASSERT_EQ(c, kBlack);
    // The overlay shows it, in its first row: grey (192, 192, 192) over the picture.
    const std::string path = testing::TempDir() + "console_overlay.png";
    ASSERT_TRUE(hl::savePng(path.c_str(), true));
    const pngtest::Image png = pngtest::read(path);
    ASSERT_EQ(png.width, 400);
    ASSERT_EQ(png.height, 250);
    int firstRow = 0, below = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool cursorCell = y >= 10 && y < 20 && x < 10;  // the mark, after the line feed
            if (png.at(x, y) == 0xC0C0C0 && !cursorCell) (y < 10 ? firstRow : below)++;
        }
    EXPECT_GT(firstRow, 20);
    EXPECT_EQ(below, 0);
}

namespace {

double distanceToSegment(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

// Counts the pixels that break a rule: the outline half wide (the pixels whose centres lie within
// half of the distance given), with a band of tolerance either side of its edge. inside tells
// the pixels a filled shape fills, null for none.
struct Check {
    int wrong = 0;
    std::string first;
    void note(bool ok, int x, int y, double d) {
        if (!ok && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y) + " at " + std::to_string(d);
    }
};
Check checkOutline(const std::function<double(double, double)>& distance, double half, double tolerance,
                   const std::function<bool(double, double)>& inside = nullptr) {
    Check check;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const double d = distance(x + 0.5, y + 0.5);
            const dk::Colour p = hl::pixel(x, y);
            const dk::Colour beyond = inside && inside(x + 0.5, y + 0.5) ? kRed : kBlack;
            check.note(d < half - tolerance ? p == kGreen : d > half + tolerance ? p == beyond : true, x, y, d);
        }
    return check;
}

}  // namespace

// A line covers the pixels whose centres lie within half its width of the segment between its
// end pixels' centres: exactly, but for centres within a hundredth of a pixel of the edge. A
// 1-pixel line has both ends and no gaps; straight lines follow the outlines' rule across.
TEST(Canvas, LinesCoverThePixelsWithinHalfTheirWidth) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int width;
    } const cases[] = {
        {"shallow, left to right", 12.7, 31.2, 181.9, 77.5, 1},
        {"steep, bottom to top", 61, 141, 43, 9, 1},
        {"3 : 4, its band's edge through pixel centres", 20, 20, 80, 100, 1},
        {"shallow, 2 wide", 15, 130, 190, 101, 2},
        {"steep, 5 wide", 150, 10, 171, 140, 5},
        {"diagonal, 8 wide", 30, 20, 130, 120, 8},
        {"a dot", 100, 70, 100, 70, 1},
        {"a disc 9 across", 57, 43, 57, 43, 9},
        {"past the canvas on both sides", -4e9, -1e9, 5e9, 1.5e9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw([&] {
            dk::setOutline(kGreen, c.width);
            dk::line(c.x1, c.y1, c.x2, c.y2);
        });
        const double ax = std::trunc(c.x1) + 0.5, ay = std::trunc(c.y1) + 0.5, bx = std::trunc(c.x2) + 0.5,
                     by = std::trunc(c.y2) + 0.5;
        const Check check = checkOutline(
            [&](double x, double y) { return distanceToSegment(ax, ay, bx, by, x, y); }, c.width / 2.0, 0.01);
        EXPECT_EQ(check.wrong, 0) << "the first at " << check.first;
        if (c.width != 1) continue;
        EXPECT_EQ(hl::pixel(int(c.x1), int(c.y1)), kGreen) << "its first end";
        EXPECT_EQ(hl::pixel(int(c.x2), int(c.y2)), kGreen) << "its last end";
        // One pixel or more in every column (row, for a steep line) it spans.
        const bool steep = std::fabs(c.y2 - c.y1) > std::fabs(c.x2 - c.x1);
        const int from = int(std::min(steep ? c.y1 : c.x1, steep ? c.y2 : c.x2));
        const int to = int(std::max(steep ? c.y1 : c.x1, steep ? c.y2 : c.x2));
        for (int i = from; i <= to; ++i) {
            int found = 0;
            for (int j = 0; j < (steep ? 200 : 150); ++j) found += (steep ? hl::pixel(j, i) : hl::pixel(i, j)) == kGreen;
            ASSERT_GT(found, 0) << "a gap at " << i;
        }
    }
}

TEST(Canvas, StraightLinesFollowTheOutlineRuleAcross) {
    // Across a line through pixel c, w wide: c - w/2 .. c + (w-1)/2, as for a straight outline.
    for (int width = 1; width <= 4; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        draw([=] {
            dk::setOutline(kGreen, width);
            dk::line(30, 40, 170, 40);
            dk::line(100, 60, 100, 140);
        });
        for (int i = 30; i < 50; ++i) {
            const bool covered = i >= 40 - width / 2 && i <= 40 + (width - 1) / 2;
            EXPECT_EQ(hl::pixel(80, i), covered ? kGreen : kBlack) << "row " << i;
        }
        for (int i = 90; i < 110; ++i) {
            const bool covered = i >= 100 - width / 2 && i <= 100 + (width - 1) / 2;
            EXPECT_EQ(hl::pixel(i, 100), covered ? kGreen : kBlack) << "column " << i;
        }
    }
}

namespace {

// The ideal arc or slice of the ellipse inscribed in box l, t, r, b (through the centres of its
// border pixels), its ends where rays at the angles, counter-clockwise on the screen, meet it.
struct IdealArc {
    double cx, cy, a, b, start, sweep;
    std::vector<std::pair<double, double>> points;
    IdealArc(int l, int t, int r, int bottom, double startDegrees, double sweepDegrees)
        : cx((l + r) / 2.0), cy((t + bottom) / 2.0), a((r - l) / 2.0 - 0.5), b((bottom - t) / 2.0 - 0.5),
          start(startDegrees), sweep(std::clamp(sweepDegrees, -360.0, 360.0)) {
        for (int i = 0; i <= 1440; ++i) points.push_back(at((start + sweep * i / 1440) * 3.141592653589793 / 180));
    }
    std::pair<double, double> at(double angle) const {
        const double c = std::cos(angle), s = std::sin(angle), rho = a * b / std::hypot(b * c, a * s);
        return {cx + rho * c, cy - rho * s};
    }
    double distanceToCurve(double x, double y) const {
        double d = 1e300;
        for (std::size_t i = 1; i < points.size(); ++i)
            d = std::min(d, distanceToSegment(points[i - 1].first, points[i - 1].second, points[i].first,
                                              points[i].second, x, y));
        return d;
    }
    double distanceToSlice(double x, double y) const {
        const auto [sx, sy] = points.front();
        const auto [ex, ey] = points.back();
        return std::min({distanceToCurve(x, y), distanceToSegment(cx, cy, sx, sy, x, y),
                         distanceToSegment(cx, cy, ex, ey, x, y)});
    }
    bool inSlice(double x, double y) const {
        const double dx = (x - cx) / a, dy = (cy - y) / b;
        if (dx * dx + dy * dy >= 1) return false;
        const double angle = std::atan2(cy - y, x - cx) * 180 / 3.141592653589793;
        const double from = std::min(start, start + sweep);
        return std::fmod(std::fmod(angle - from, 360.0) + 360.0, 360.0) < std::fabs(sweep);
    }
};

}  // namespace

// Arcs and slices against the ideal curve, pixel by pixel, with the half-pixel bands of every
// curve. A wide box tells the rays' angles from the curve's own parameter, and a start and a
// sweep that differ tell them apart, and the sweep's direction.
TEST(Canvas, ArcsAndSlicesRunCounterClockwiseFromTheirStart) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
        double start, sweep;
        int width;
    } const cases[] = {
        {"a wide arc from 30 through 100 degrees", 10, 20, 191, 131, 30, 100, 1},
        {"the same box from 100 through 30", 10, 20, 191, 131, 100, 30, 1},
        {"clockwise from 30 through 100", 10, 20, 191, 131, 30, -100, 1},
        {"a tall arc across 3 o'clock", 60, 5, 121, 146, -50, 95, 3},
        {"nearly the whole of a circle", 40, 15, 161, 136, 200, 350, 2},
        {"two turns and more before it starts", 20, 10, 181, 141, 730, 45, 1},
        {"a tiny sweep", 20, 10, 181, 141, 250, 0.5, 4},
    };
    for (bool pie : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pie ? "pie: " : "arc: ") + c.name);
            draw([&] {
                dk::setOutline(kGreen, c.width);
                (pie ? dk::pie : dk::arc)(c.left, c.top, c.right, c.bottom, c.start, c.sweep);
            });
            const IdealArc ideal(c.left, c.top, c.right, c.bottom, c.start, c.sweep);
            // Near a slice's corners, where its outline turns sharply, any colour will do.
            const auto nearCorner = [&](double x, double y) {
                const double reach = c.width + 2;
                const auto [sx, sy] = ideal.points.front();
                const auto [ex, ey] = ideal.points.back();
                return std::hypot(x - ideal.cx, y - ideal.cy) < 3 * reach || std::hypot(x - sx, y - sy) < reach ||
                       std::hypot(x - ex, y - ey) < reach;
            };
            const Check check =
                pie ? checkOutline(
                          [&](double x, double y) { return nearCorner(x, y) ? 0.0 / 0.0 : ideal.distanceToSlice(x, y); },
                          c.width / 2.0, 0.5, [&](double x, double y) { return ideal.inSlice(x, y); })
                    : checkOutline([&](double x, double y) { return ideal.distanceToCurve(x, y); }, c.width / 2.0, 0.5);
            EXPECT_EQ(check.wrong, 0) << "the first at " << check.first;
            const auto [ex, ey] = ideal.points.back();
            EXPECT_EQ(hl::pixel(int(ex), int(ey)), kGreen) << "its end";
        }
}

TEST(Canvas, WholeTurnsAreTheWholeEllipse) {
    // A pie of a turn or more is the ellipse itself; an arc of a turn or more its outline alone.
    draw([] { dk::ellipse(31, 22, 170, 121); });
    const auto filled = canvas();
    for (double sweep : {360.0, -360.0, 1000.0, -1.0 / 0.0}) {
        SCOPED_TRACE(sweep);
        draw([=] { dk::pie(31, 22, 170, 121, 47, sweep); });
        EXPECT_EQ(canvas(), filled);
        draw([=] { dk::arc(31, 22, 170, 121, 47, sweep); });
        const Check check = checkOutline(
            [](double x, double y) { return std::fabs(signedDistanceToEllipse(69, 49, x - 100.5, y - 71.5)); }, 0.5, 0.5);
        EXPECT_EQ(check.wrong, 0) << "the first at " << check.first;
    }
}

TEST(Canvas, ArcsWithoutAnAngleOrFarAwayAreSafe) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::function<dk::Colour(int x, int y)> expected;
    };
    const auto none = [](int, int) { return kBlack; };
    const Case cases[] = {
        {"no start", [] { dk::arc(10, 10, 190, 140, 0.0 / 0.0, 90); }, none},
        {"no sweep", [] { dk::pie(10, 10, 190, 140, 0, 0.0 / 0.0); }, none},
        {"an infinite start", [] { dk::pie(10, 10, 190, 140, 1.0 / 0.0, 90); }, none},
        {"out of range", [] { dk::pie(1e300, -1e300, 5e9, 0, 10, 90); }, none},
        // The top of an ellipse 1e7 across: its curve the whole of row 50, its slice below.
        {"the top of a far arc", [] { dk::arc(100 - 5e6, 50, 100 + 5e6, 50 + 1e7, 80, 20); },
         [](int, int y) { return y == 50 ? kGreen : kBlack; }},
        {"the top of a far slice", [] { dk::pie(100 - 5e6, 50, 100 + 5e6, 50 + 1e7, 80, 20); },
         [](int, int y) { return y < 50 ? kBlack : y == 50 ? kGreen : kRed; }},
        // The canvas deep inside an ellipse across the whole range: a slice covers a quarter.
        {"a quarter of an ellipse far past the canvas", [] { dk::pie(-1e9, -1e9, 1e9 + 1, 1e9 + 1, 270, 90); },
         [](int x, int y) { return x == 0 || y == 0 ? kGreen : kRed; }},
        {"an arc of no sweep is a dot", [] { dk::arc(10, 10, 191, 141, 0, 0); },
         [](int x, int y) { return x == 190 && y == 75 ? kGreen : kBlack; }},
        {"a slice of no sweep is its radius", [] { dk::pie(10, 10, 191, 141, 360, -0.0); },
         [](int x, int y) { return y == 75 && x >= 100 && x <= 190 ? kGreen : kBlack; }},
        {"a small box is all outline", [] { dk::arc(20, 30, 22, 60, 0, 10); },
         [](int x, int y) { return x >= 20 && x < 22 && y >= 30 && y < 60 ? kGreen : kBlack; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(c.draw);
        int wrong = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) wrong += hl::pixel(x, y) != c.expected(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// setPixel and pixel at a position and a colour where a swap of x and y, or of red and blue,
// shows; they read and write the canvas as the shapes see it, never the console.
TEST(Canvas, PixelsAreTheCanvasOwn) {
    const hl::Result r = hl::run([] {
        dk::createWindow(200, 150);
        std::printf("\xDB\xDB\xDB\xDB\xDB\xDB\n");  // the console's first row, over (0..60, 0..6)
        std::fflush(stdout);
        dk::sleep(10);
        dk::setPixel(3, 5, 0x00123456);
        dk::setPixel(10.9, 20.99, 0xFF0000FF);  // truncated; the top byte ignored
        dk::setPixel(199, 149, 0x00FF0000);
        for (const auto& [x, y] : {std::pair{-1.0, 5.0}, {200.0, 5.0}, {5.0, 150.0}, {0.0 / 0.0, 1.0}, {1.0, 1e300}})
            dk::setPixel(x, y, 0xFFFFFF);
        const struct {
            double x, y;
            dk::Colour want;
        } reads[] = {{3, 5, 0x123456}, {5, 3, kBlack},   {10, 20, kRed},       {20.5, 10.5, kBlack},
                     {199, 149, 0xFF0000}, {-1, 5, 0},   {200, 0, 0},          {0.0 / 0.0, 0, 0},
                     {1, 1, kBlack},   {-1e300, 1e300, 0}};
        for (const auto& read : reads)
            if (dk::pixel(read.x, read.y) != read.want) std::printf("pixel(%g, %g) wrong\n", read.x, read.y);
        // A shape drawn over a set pixel covers it, and reads back in its own colour.
        dk::setOutline(0x0000FF, 1);
        dk::setFill(0xFF0000);
        dk::rectangle(2, 4, 6, 8);
        if (dk::pixel(3, 5) != 0xFF0000 || dk::pixel(2, 4) != 0x0000FF) std::printf("shape not read back\n");
        return 0;
    });
    EXPECT_EQ(r.out, "\xDB\xDB\xDB\xDB\xDB\xDB\n");
    EXPECT_EQ(hl::pixel(10, 20), kRed);
    EXPECT_EQ(hl::pixel(199, 149), 0xFF0000u);
    EXPECT_EQ(hl::pixel(0, 1), kBlack) << "nothing at the point of no coordinate";
    for (int x = 0; x < 200; ++x) EXPECT_EQ(hl::pixel(x, 5), x < 2 || x >= 6 ? kBlack : x == 2 || x == 5 ? 0x0000FFu : 0xFF0000u);
}

// The text's box at several sizes holds every pixel it draws, and tells its advance: the same for
// every character of the monospace font, so n characters are n times one.
TEST(Canvas, TextSizeIsTheBoxTextCovers) {
    std::string every;
    for (int c = 0x21; c <= 0xFF; ++c)
        if (c != 0x98) every += char(c);  // 0x98 is no character in CP1251
    for (int size : {7, 24, 61}) {
        SCOPED_TRACE("size " + std::to_string(size));
        for (std::size_t from = 0; from < every.size(); from += 8) {
            const std::string part = every.substr(from, 8);
            dk::Size box{}, one{}, two{};
            draw([&] {
                dk::setTextSize(size);
                box = dk::textSize(part.c_str());
                one = dk::textSize("0");
                two = dk::textSize("00");
                dk::text(13, 17, part.c_str());
            });
            const int advance = two.width - one.width;
            const Bounds b = drawnBounds();
            ASSERT_LE(b.left, b.right) << "drew " << part;
            EXPECT_GE(b.left, 13) << part;
            EXPECT_GE(b.top, 17) << part;
            EXPECT_LE(b.right, 13 + box.width) << part;
            EXPECT_LE(b.bottom, 17 + box.height) << part;
            // The advance, or a little more where the last glyph reaches past it.
            EXPECT_GE(box.width, int(part.size()) * advance) << part;
            EXPECT_LE(box.width, int(part.size() + 1) * advance) << part;
            EXPECT_EQ(box.height, one.height) << part;
        }
    }
}

// Glyphs whose ink reaches past their origin, alone at the start of the text: Ђ, Ћ and Љ a little
// left of it at every size, and at a few pixels to the em some reach left of it or above the
// line. They are cut at the box, and the rest of them is drawn.
TEST(Canvas, TextThatReachesPastItsOriginStaysInItsBox) {
    struct Case {
        int size;
        const char* text;
    };
    const Case cases[] = {{24, "\x80"}, {24, "\x8E"}, {100, "\x8A"}, {1, "y"}, {2, "l"}, {3, "z"}, {4, "\xF2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", character " + std::to_string(c.text[0] & 0xFF));
        dk::Size box{};
        draw([&] {
            dk::setTextSize(c.size);
            box = dk::textSize(c.text);
            dk::text(13, 17, c.text);
        });
        const Bounds b = drawnBounds();
        ASSERT_LE(b.left, b.right) << "nothing drawn";
        EXPECT_GE(b.left, 13);
        EXPECT_GE(b.top, 17);
        EXPECT_LE(b.right, 13 + box.width);
        EXPECT_LE(b.bottom, 17 + box.height);
    }
}

TEST(Canvas, TextSizesAreClampedAndStartAt24) {
    dk::Size start{}, small{}, tiny{}, large{}, huge{}, empty{1, 1}, none{1, 1};
    draw([&] {
        start = dk::textSize("Ab");
        dk::setTextSize(12);
        small = dk::textSize("Ab");
        dk::setTextSize(-5);
        tiny = dk::textSize("Ab");
        dk::setTextSize(48);
        large = dk::textSize("Ab");
        dk::setTextSize(2147483647);
        huge = dk::textSize("Ab");
        empty = dk::textSize("");
        none = dk::textSize(nullptr);
    });
    EXPECT_GT(start.height, 24 * 9 / 10);
    EXPECT_LT(start.height, 24 * 3 / 2);
    EXPECT_NEAR(small.width * 2, start.width, 2);
    EXPECT_NEAR(large.width, start.width * 2, 2);
    EXPECT_LE(tiny.height, 3) << "sizes below 1 count as 1";
    EXPECT_NEAR(huge.width, 4096 / 24.0 * start.width, 4096 / 24.0 * 2) << "sizes above 4096 count as 4096";
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}
