// draw: the drawing operations with any arguments, decoded from the input, on one canvas. Each
// input starts from the kit's initial pen on a black canvas, and afterwards the window must be
// able to show what it drew (canvas.h).
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "core/image.h"
#include "drawkit/drawkit.h"
#include "input.h"

namespace dk = drawkit;

namespace {

// Polygons as long as this, from generated points when the input holds fewer.
constexpr int kMaxPoints = 5000;

std::vector<dk::Point> pointsOf(fuzz::Input& in) {
    const std::uint8_t how = in.byte();
    const int count = in.raw<std::uint16_t>() % (kMaxPoints + 1);
    std::vector<dk::Point> points(std::size_t(count), dk::Point{0, 0});
    if (how % 3 == 2) {
        // A cloud of points around a centre, as far out as span, from a small generator.
        const int cx = in.integer(), cy = in.integer();
        const std::uint32_t span = in.raw<std::uint32_t>() | 1;
        std::uint32_t seed = in.raw<std::uint32_t>();
        for (dk::Point& p : points) {
            seed = seed * 1664525u + 1013904223u;
            p.x = int(std::uint32_t(cx) + (seed >> 8) % span);
            seed = seed * 1664525u + 1013904223u;
            p.y = int(std::uint32_t(cy) + (seed >> 8) % span);
        }
        return points;
    }
    for (dk::Point& p : points) {
        if (in.done()) break;
        if (how % 3 == 0) {
            p = {in.raw<std::int16_t>(), in.raw<std::int16_t>()};
        } else {
            p.x = in.integer();
            p.y = in.integer();
        }
    }
    return points;
}

// A small picture, opaque, half and wholly transparent, for drawImage().
const dk::Image& picture() {
    static const dk::Image image = dk::ImageAccess::make(
        3, 2, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF102030, 0x40FFFFFF, 0xFF0000FF});
    return image;
}

void run(fuzz::Input& in) {
    for (int ops = 0; !in.done() && ops < 200; ++ops) {
        switch (in.byte() % 14) {
        case 0: {
            const dk::Colour colour = in.raw<std::uint32_t>();
            dk::setOutline(colour, in.integer());
            break;
        }
        case 1:
            dk::setFill(in.raw<std::uint32_t>());
            break;
        case 2: {
            const double x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
            dk::rectangle(x1, y1, x2, y2);
            break;
        }
        case 3: {
            const double x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
            dk::ellipse(x1, y1, x2, y2);
            break;
        }
        case 4: {
            const std::vector<dk::Point> points = pointsOf(in);
            dk::polygon(points.data(), int(points.size()));
            break;
        }
        case 5: {
            // A count beyond the points is the caller's fault; a null array or a count below 1
            // is the kit's to refuse.
            const int count = in.integer();
            dk::polygon(nullptr, count);
            const dk::Point one{in.raw<std::int16_t>(), in.raw<std::int16_t>()};
            dk::polygon(&one, count < 1 ? count : 1);
            break;
        }
        case 6: {
            const double x = in.number(), y = in.number();
            const std::string s = in.text(300);
            dk::text(x, y, in.byte() % 8 ? s.c_str() : nullptr);
            break;
        }
        case 7:
            dk::clear();
            break;
        case 8:
            dk::setTextCursor(in.byte() % 2);
            break;
        case 9:
            dk::sleep(in.integer());
            break;
        case 10:
            GetAsyncKeyState(in.integer());
            break;
        case 12: {
            const double x = in.number(), y = in.number();
            dk::drawImage(picture(), x, y);
            break;
        }
        case 13: {
            const double x = in.number(), y = in.number(), w = in.number(), h = in.number();
            static const dk::Image empty;
            dk::drawImage(in.byte() % 8 ? picture() : empty, x, y, w, h);
            break;
        }
        case 11:
            dk::pointer();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Canvas canvas;
    fuzz::Input in(data, size);
    run(in);
    canvas.check();
    return 0;
}
