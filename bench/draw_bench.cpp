// draw_bench: the cost of the kit's drawing and of a repaint's in-process work, against plain
// loops written here that do the least the same result needs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/console.h"
#include "core/font.h"
#include "core/image.h"
#include "core/overlay.h"
#include "core/scaler.h"
#include "drawkit/headless.h"

namespace dk = drawkit;

namespace {

const dk::Font& font() {
    static std::unique_ptr<dk::Font> f = [] {
        std::string error;
        auto made = dk::Font::find(error);
        if (!made) std::fprintf(stderr, "%s\n", error.c_str());
        return made;
    }();
    return *f;
}

std::unique_ptr<dk::Canvas> canvas1000() {
    std::string error;
    return dk::makeCanvas(1000, 1000, font(), 24, error);
}

// One driftpad frame's drawing: a 400 x 200 ellipse, filled black and outlined green, one
// pixel further along each time.
void KitEllipse(benchmark::State& state) {
    auto canvas = canvas1000();
    int step = 0;
    for (auto _ : state) {
        const int o = 100 + step++ % 400;
        canvas->ellipse({o, o, o + 400, o + 200}, {0x008000, 1}, 0);
        benchmark::DoNotOptimize(canvas->pixels());
    }
}
BENCHMARK(KitEllipse);

// The same ellipse's interior, filled span by span into a plain pixel buffer.
void ScanlineEllipse(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(1000 * 1000);
    int step = 0;
    for (auto _ : state) {
        const int o = 100 + step++ % 400;
        const double cx = o + 200.0, cy = o + 100.0, rx = 200.0, ry = 100.0;
        for (int y = o; y < o + 200; ++y) {
            const double dy = (y + 0.5 - cy) / ry;
            const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
            const int from = int(cx - half + 0.5), to = int(cx + half + 0.5);
            std::uint32_t* row = pixels.data() + std::size_t(y) * 1000;
            for (int x = from; x < to; ++x) row[x] = 0x008000;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(ScanlineEllipse);

// A repaint's work before it hands the frame to the window system: the canvas copied out, a
// full 80 x 25 console drawn over the copy.
void RepaintCompose(benchmark::State& state) {
    auto canvas = canvas1000();
    std::string error;
    auto overlay = dk::Overlay::make(font(), 1000, 1000, error);
    dk::ConsoleModel console;
    std::string text;
    for (int i = 0; i < 80 * 25; ++i) text += char("Повышение уровня! "[i % 18]);
    console.write(text.data(), text.size() - 1);
    std::vector<std::uint32_t> frame(1000 * 1000);
    for (auto _ : state) {
        std::memcpy(frame.data(), canvas->pixels(), frame.size() * 4);
        overlay->draw(frame.data(), 1000, console, true);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(RepaintCompose);

// The canvas copy alone.
void FrameCopy(benchmark::State& state) {
    auto canvas = canvas1000();
    std::vector<std::uint32_t> frame(1000 * 1000);
    for (auto _ : state) {
        std::memcpy(frame.data(), canvas->pixels(), frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(FrameCopy);

// The whole 1000 x 1000 canvas scaled to a shown size, as a repaint on a small or dense screen does.
void ScaleWhole(benchmark::State& state) {
    auto canvas = canvas1000();
    const int shown = int(state.range(0));
    dk::Scaler scaler(1000, 1000, shown, shown);
    std::vector<std::uint32_t> frame(std::size_t(shown) * shown);
    for (auto _ : state) {
        scaler.scale(canvas->pixels(), canvas->stride(), {0, 1000}, {}, frame.data(), shown);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(ScaleWhole)->Arg(720)->Arg(2000);

}  // namespace

// A 1000 x 1000 photo-like PNG (smooth gradients under a few shapes), written once.
const std::string& png1000() {
    static const std::string path = [] {
        std::string name = "/tmp/draw_bench_1000.png", error;
        auto c = canvas1000();
        std::vector<std::uint32_t> px(1000 * 1000);
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
                px[std::size_t(y) * 1000 + x] = std::uint32_t(x * 255 / 999) << 16 | std::uint32_t(y * 255 / 999) << 8 |
                                                std::uint32_t((x + y) % 256);
        if (!dk::writePng(name.c_str(), px.data(), 1000, 1000, 1000, error)) std::fprintf(stderr, "%s\n", error.c_str());
        return name;
    }();
    return path;
}

void LoadPng1000(benchmark::State& state) {
    for (auto _ : state) {
        dk::Image image = dk::loadImage(png1000().c_str());
        benchmark::DoNotOptimize(image.width());
    }
}
BENCHMARK(LoadPng1000)->Unit(benchmark::kMillisecond);

// drawImage through the kit (on the headless backend) of a 1000 x 1000 picture whose alpha runs
// from transparent to opaque across it, so that every kind of pixel is blended.
benchmark::State* drawing = nullptr;
double drawnSize = 0;  // 0: at its own size
const dk::Image& picture1000() {
    static const dk::Image image = [] {
        std::vector<std::uint32_t> argb(1000 * 1000);
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
                argb[std::size_t(y) * 1000 + x] = std::uint32_t(x * 255 / 999) << 24 | std::uint32_t(y % 256) << 16 | 0x8040;
        return dk::ImageAccess::make(1000, 1000, std::move(argb));
    }();
    return image;
}
int drawImages() {
    dk::createWindow(1000, 1000);
    const dk::Image& image = picture1000();
    for (auto _ : *drawing) {
        if (drawnSize > 0)
            dk::drawImage(image, 10, 20, drawnSize, drawnSize);
        else
            dk::drawImage(image, 0, 0);
    }
    return 0;
}
void DrawImage(benchmark::State& state) {
    drawing = &state;
    drawnSize = double(state.range(0));
    drawkit::headless::run(drawImages);
}
BENCHMARK(DrawImage)->Arg(0)->Arg(750)->Unit(benchmark::kMillisecond);

// Lines, arcs, pies and pixels through the kit (on the headless backend), one call an iteration,
// and the same drawing made straight on a Cairo surface as the canvas sets it up, so that the
// ratio is the kit's own cost: its checks, clipping, path building and the hand-off.
enum Drawing { kLine, kArc, kPie, kPixel };
int drawingKind = kLine;
int drawShapes() {
    dk::createWindow(1000, 1000);
    dk::setOutline(0x008000, 1);
    dk::setFill(0x000080);
    int step = 0;
    for (auto _ : *drawing) {
        const int o = step++ % 400;
        switch (drawingKind) {
        case kLine: dk::line(100 + o, 100, 700, 600 + o / 2); break;
        case kArc: dk::arc(100 + o, 100 + o, 500 + o, 300 + o, 30, 250); break;
        case kPie: dk::pie(100 + o, 100 + o, 500 + o, 300 + o, 30, 250); break;
        default: dk::setPixel(100 + o, 100 + step % 800, 0x008000); break;
        }
    }
    return 0;
}
void KitShapes(benchmark::State& state) {
    drawing = &state;
    drawingKind = int(state.range(0));
    drawkit::headless::run(drawShapes);
}
BENCHMARK(KitShapes)->Arg(kLine)->Arg(kArc)->Arg(kPie)->Arg(kPixel);

void CairoShapes(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 1000);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1);
    // The arc from 30 through 250 degrees of a 400 x 200 box's ellipse, in its own parameter.
    const double pi = 3.141592653589793, rx = 199.5, ry = 99.5;
    const double from = std::atan2(rx * std::sin(pi / 6), ry * std::cos(pi / 6));
    const double to = std::atan2(rx * std::sin(280 * pi / 180), ry * std::cos(280 * pi / 180)) + 2 * pi;
    int step = 0;
    for (auto _ : state) {
        const int o = step++ % 400;
        cairo_new_path(cr);
        switch (state.range(0)) {
        case kLine:
            cairo_set_source_rgb(cr, 0, 0.5, 0);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 100 + o + 0.5, 100.5);
            cairo_line_to(cr, 700.5, 600 + o / 2 + 0.5);
            cairo_stroke(cr);
            break;
        case kArc:
        case kPie:
            cairo_save(cr);
            cairo_translate(cr, 300 + o, 200 + o);
            cairo_scale(cr, rx, -ry);
            if (state.range(0) == kPie) cairo_move_to(cr, 0, 0);
            cairo_arc(cr, 0, 0, 1, from, to);
            if (state.range(0) == kPie) cairo_close_path(cr);
            cairo_restore(cr);
            if (state.range(0) == kPie) {
                cairo_set_source_rgb(cr, 0.5, 0, 0);
                cairo_fill_preserve(cr);
            }
            cairo_set_source_rgb(cr, 0, 0.5, 0);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            break;
        default:
            cairo_set_source_rgb(cr, 0, 0.5, 0);
            cairo_rectangle(cr, 100 + o, 100 + step % 800, 1, 1);
            cairo_fill(cr);
            break;
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoShapes)->Arg(kLine)->Arg(kArc)->Arg(kPie)->Arg(kPixel);

// Every pixel of a 1000 x 1000 canvas set through the kit, a picture an iteration.
int setEveryPixel() {
    dk::createWindow(1000, 1000);
    for (auto _ : *drawing)
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x) dk::setPixel(x, y, dk::Colour(x ^ y));
    return 0;
}
void SetEveryPixel(benchmark::State& state) {
    drawing = &state;
    drawkit::headless::run(setEveryPixel);
}
BENCHMARK(SetEveryPixel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
