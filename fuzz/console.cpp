// console: any bytes as the program's stdout, into the console model and the overlay, composed
// at several window sizes. The same bytes written in pieces must leave the console as written
// at once, and a repaint of only the rows the overlay reports as changed must show what a
// repaint of every row shows.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/kit.h"
#include "core/picture.h"
#include "drawkit/drawkit.h"
#include "input.h"

namespace dk = drawkit;

namespace {

constexpr int kWidth = 160, kHeight = 100;

// The canvas's own size, shrunk, enlarged twice, narrow and tall, and smaller than a cell.
constexpr int kSizes[][2] = {{kWidth, kHeight}, {97, 61}, {320, 200}, {41, 700}, {9, 5}};
constexpr int kPictures = sizeof kSizes / sizeof kSizes[0];

struct View {
    dk::Picture picture;
    std::vector<std::uint32_t> pixels;
};

bool sameConsole(const dk::ConsoleModel& a, const dk::ConsoleModel& b) {
    return a.row == b.row && a.column == b.column && std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dk::Kit& kit = dk::kit();
    static View* const views = [&] {
        if (!dk::createWindow(kWidth, kHeight)) fuzz::broken("no canvas");
        // Something on the canvas, so that the text is composed over a picture.
        dk::setFill(0x3060A0);
        dk::rectangle(10, 20, 150, 70);
        auto* v = new View[kPictures];
        for (int i = 0; i < kPictures; ++i) {
            v[i].picture.resize(kit, kSizes[i][0], kSizes[i][1]);
            v[i].pixels.assign(std::size_t(kSizes[i][0]) * kSizes[i][1], 0);
        }
        return v;
    }();

    // The first byte splits the rest in two: what is shown first, and what comes after it.
    fuzz::Input in(data, size);
    const std::uint8_t control = in.byte();
    const std::string bytes = in.rest();
    const std::size_t split = bytes.empty() ? 0 : control * bytes.size() / 256;
    const bool cursorBefore = control & 1, cursorAfter = control & 2;

    dk::ConsoleModel whole;
    whole.write(bytes.data(), bytes.size());
    // In pieces of 1 to 7 bytes, as a pipe may hand them over.
    dk::ConsoleModel pieces;
    for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step % 7 + 1)
        pieces.write(bytes.data() + at, std::min(step, bytes.size() - at));
    if (!sameConsole(whole, pieces)) fuzz::broken("the console differs when its bytes come in pieces");

    {
        std::lock_guard<std::mutex> lock(kit.consoleMutex);
        kit.console.reset();
    }
    kit.writeConsole(bytes.data(), split);
    for (int i = 0; i < kPictures; ++i) {
        views[i].picture.invalidate();
        views[i].picture.compose(kit, cursorBefore, views[i].pixels.data(), kSizes[i][0]);
    }
    kit.writeConsole(bytes.data() + split, bytes.size() - split);
    if (!sameConsole(kit.console, whole)) fuzz::broken("the kit's console differs from the model written at once");
    for (int i = 0; i < kPictures; ++i) {
        View& v = views[i];
        v.picture.compose(kit, cursorAfter, v.pixels.data(), kSizes[i][0]);
        std::vector<std::uint32_t> full = v.pixels;
        v.picture.invalidate();
        v.picture.compose(kit, cursorAfter, full.data(), kSizes[i][0]);
        if (full != v.pixels) fuzz::broken("a repaint of the changed rows differs from a repaint of every row");
    }
    return 0;
}
