// The rows the kit hands to the window for a drawing: they take in every pixel the drawing
// changed, thick outlines and their sharpest corners, shapes clipped far past the canvas and text
// included, or the window shows a stale picture there until something else redraws those rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawkit/headless.h"
#include "core/kit.h"

namespace dk = drawkit;
namespace hl = drawkit::headless;

namespace {

constexpr int kWidth = 240, kHeight = 180;
constexpr dk::Colour kGreen = 0x008000, kRed = 0x0000FF, kBlack = 0;

struct Shape {
    std::string name;
    std::function<void()> draw;
};

// A triangle with its tip at (x, y) and its base `length` rows below (above when negative),
// halfBase columns to the left of the tip and one more to the right.
std::function<void()> spike(int x, int y, int length, int halfBase) {
    return [=] {
        const dk::Point p[] = {{x, y}, {x + halfBase + 1, y + length}, {x - halfBase, y + length}};
        dk::polygon(p, 3);
    };
}

std::vector<Shape> shapes() {
    std::vector<Shape> all = {
        {"rectangle", [] { dk::rectangle(37, 61, 170, 119); }},
        {"rectangle past the canvas", [] { dk::rectangle(-50, 131, 500, 400); }},
        {"ellipse", [] { dk::ellipse(23, 48, 201, 131); }},
        // Far points take the clipped path: a wedge 13.5 degrees across, its tip on the canvas.
        {"far wedge pointing up",
         [] {
             const dk::Point p[] = {{150, 40}, {150 + 233000000, 2000000000}, {150 - 241000000, 2000000000}};
             dk::polygon(p, 3);
         }},
        {"far wedge pointing down",
         [] {
             const dk::Point p[] = {{70, 140}, {70 - 229000000, -2000000000}, {70 + 237000000, -2000000000}};
             dk::polygon(p, 3);
         }},
        {"flat top of a far ellipse", [] { dk::ellipse(100 - 5e6, 50, 100 + 5e6, 50 + 1e7); }},
        {"text", [] { dk::text(31, 77, "\xC9\xF6 Ag|\xDF"); }},  // Йц Ag|Я: above and below the line
        {"large text",
         [] {
             dk::setTextSize(70);
             dk::text(12, 30, "\xC9\xF6 Ag|\xDF");
             dk::setTextSize(24);
         }},
        {"line", [] { dk::line(17, 151, 203, 33); }},
        {"line from far past the canvas", [] { dk::line(-3e9, 2e9, 120, 90); }},
        {"arc", [] { dk::arc(23, 48, 201, 131, 200, 250); }},
        {"slice", [] { dk::pie(23, 48, 201, 131, -80, 70); }},
        {"slice of a far ellipse", [] { dk::pie(100 - 5e6, 50, 100 + 5e6, 50 + 1e7, 70, 40); }},
        {"pixel", [] { dk::setPixel(131, 97, kGreen); }},
    };
    // Tips 4, 14, 30 and 90 degrees across: the first sharper than Cairo's default mitre limit
    // lets through, the second just inside it, where a mitre runs on nine times half the width.
    for (int halfBase : {2, 9, 21, 80}) {
        const std::string across = ", base " + std::to_string(2 * halfBase + 1) + " across 80 rows";
        all.push_back({"spike pointing up" + across, spike(97, 70, 80, halfBase)});
        all.push_back({"spike pointing down" + across, spike(141, 112, -80, halfBase)});
    }
    return all;
}

std::vector<std::uint32_t> pixelsOf(const dk::Canvas& c) {
    std::vector<std::uint32_t> all(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(&all[std::size_t(y) * kWidth], c.pixels() + std::size_t(y) * c.stride(), kWidth * 4);
    return all;
}

// One drawing: the rows it changed (none when first > last) and the rows handed over for it.
struct Drawn {
    std::string name;
    int first = kHeight, last = -1, missed = 0;
    dk::Handoff::Rows handed;
};
std::vector<Drawn> drawn;

// Draws every shape with every outline width on a black canvas, each time after the window has
// taken what was there. (Run by the headless kit, whose stdout is the program's: the test checks
// what it found after the run.)
int drawEveryShape() {
    dk::createWindow(kWidth, kHeight);
    dk::Handoff& handoff = dk::kit().handoff;
    std::vector<std::uint32_t> shown(std::size_t(kWidth) * kHeight);
    for (int width : {1, 2, 4, 10, 40, 41})
        for (const Shape& shape : shapes()) {
            Drawn d;
            d.name = shape.name + ", outline " + std::to_string(width) + " wide";
            dk::setFill(kBlack);
            dk::clear();
            handoff.copyRows(shown.data(), kWidth, {});
            const std::vector<std::uint32_t> before = pixelsOf(*handoff.canvas());
            dk::setOutline(kGreen, width);
            dk::setFill(kRed);
            shape.draw();
            d.handed = handoff.copyRows(shown.data(), kWidth, {});
            const std::vector<std::uint32_t> after = pixelsOf(*handoff.canvas());
            for (int y = 0; y < kHeight; ++y) {
                const std::size_t row = std::size_t(y) * kWidth;
                if (std::memcmp(&before[row], &after[row], kWidth * 4) == 0) continue;
                d.first = std::min(d.first, y);
                d.last = y;
                d.missed += y < d.handed.first || y >= d.handed.last;
            }
            drawn.push_back(d);
        }
    return 0;
}

}  // namespace

TEST(DirtyRows, CoverEveryPixelAShapeChanges) {
    drawn.clear();
    hl::run(drawEveryShape);
    ASSERT_EQ(drawn.size(), 6 * shapes().size()) << "every shape drawn at every width";
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.name);
        EXPECT_LE(d.first, d.last) << "drew nothing";
        EXPECT_EQ(d.missed, 0) << "rows " << d.first << " to " << d.last << " changed, rows " << d.handed.first
                               << " to " << d.handed.last - 1 << " handed over";
    }
}
