// draw: the drawing operations with any arguments, decoded from the input, on one canvas. Each
// input starts from the kit's initial pen on a black canvas, and afterwards the window must be
// able to show what it drew (canvas.h).
#include <algorithm>
#include <cmath>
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

// A position as the kit takes it: truncated toward zero, NaN as 0, clamped far past the canvas.
int pixelOf(double v) {
    if (std::isnan(v)) return 0;
    return int(std::max(-1e9, std::min(v, 1e9)));
}

// The canvas's pixels, row after row.
std::vector<std::uint32_t> pixels() {
    const dk::Canvas& canvas = *dk::kit().handoff.canvas();
    std::vector<std::uint32_t> out(std::size_t(fuzz::kWidth) * fuzz::kHeight);
    for (int y = 0; y < fuzz::kHeight; ++y)
        for (int x = 0; x < fuzz::kWidth; ++x)
            out[std::size_t(y) * fuzz::kWidth + x] = canvas.pixels()[std::size_t(y) * canvas.stride() + x] & 0xFFFFFF;
    return out;
}

// A small picture, opaque, half and wholly transparent, for drawImage().
const dk::Image& picture() {
    static const dk::Image image = dk::ImageAccess::make(
        3, 2, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF102030, 0x40FFFFFF, 0xFF0000FF});
    return image;
}

void run(fuzz::Input& in) {
    for (int ops = 0; !in.done() && ops < 200; ++ops) {
        const int op = in.byte() % 20;
        switch (op) {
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
            // Text changes only pixels of the box textSize() gives.
            const double x = in.number(), y = in.number();
            const std::string s = in.text(300);
            const char* cp1251 = in.byte() % 8 ? s.c_str() : nullptr;
            const dk::Size box = dk::textSize(cp1251);
            const std::vector<std::uint32_t> before = pixels();
            dk::text(x, y, cp1251);
            const std::vector<std::uint32_t> after = pixels();
            const long left = pixelOf(x), top = pixelOf(y);
            for (int py = 0; py < fuzz::kHeight; ++py)
                for (int px = 0; px < fuzz::kWidth; ++px)
                    if (before[std::size_t(py) * fuzz::kWidth + px] != after[std::size_t(py) * fuzz::kWidth + px] &&
                        !(px >= left && px < left + box.width && py >= top && py < top + box.height))
                        fuzz::broken("text changed a pixel outside the box textSize() gives");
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
        case 11:
            dk::pointer();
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
        case 14: {
            const double x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
            dk::line(x1, y1, x2, y2);
            break;
        }
        case 15:
        case 16: {
            const double x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
            const double start = in.number(), sweep = in.number();
            (op == 15 ? dk::arc : dk::pie)(x1, y1, x2, y2, start, sweep);
            break;
        }
        case 17: {
            const double x = in.number(), y = in.number();
            const dk::Colour colour = in.raw<std::uint32_t>();
            dk::setPixel(x, y, colour);
            const int px = pixelOf(x), py = pixelOf(y);
            const bool on = !std::isnan(x) && !std::isnan(y) && px >= 0 && py >= 0 && px < fuzz::kWidth &&
                            py < fuzz::kHeight;
            if (dk::pixel(x, y) != (on ? colour & 0xFFFFFF : 0)) fuzz::broken("pixel() differs from what setPixel() set");
            break;
        }
        case 18:
            dk::setTextSize(in.integer());
            break;
        case 19: {
            const std::string s = in.text(300);
            dk::textSize(in.byte() % 8 ? s.c_str() : nullptr);
            break;
        }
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
