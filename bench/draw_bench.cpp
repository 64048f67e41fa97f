// draw_bench: the cost of the kit's drawing and of a repaint's in-process work, against plain
// loops written here that do the least the same result needs.
#include <benchmark/benchmark.h>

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

BENCHMARK_MAIN();
