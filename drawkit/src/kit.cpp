// The operations: each checks in with the backend, draws under the canvas lock and reports the
// change.
#include "kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "drawkit/drawkit.h"

namespace drawkit {
namespace {

constexpr char kNoWindow[] = "Ошибка: Окно рисования не создано!    ";

// Coordinates beyond this cannot be rasterised exactly; shapes that reach so far are not drawn.
constexpr int kFar = 1 << 22;

// The em size of canvas text, in pixels, whatever the window's size.
constexpr double kTextSize = 24;

// Truncates toward zero, as a C cast would, without its undefined behaviour out of range.
int toPixel(double v) {
    // NaN is caught first because std::clamp would hand it through, and converting it to int is
    // undefined.
    if (std::isnan(v)) return 0;
    // The limits are plus and minus 2^30, which an int holds: 3e9 becomes 1073741824, while -2.7
    // simply becomes -2.
    return int(std::clamp(v, -1073741824.0, 1073741824.0));
}

bool far(int v) { return v < -kFar || v > kFar; }

// The corners may come in any order: (50, 40) and (10, 90) give left 10, top 40, right 50, bottom
// 90.
Box boxOf(double x1, double y1, double x2, double y2) {
    const int ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// True when nothing of the box, with an outline pad pixels wide, falls on the canvas.
bool offCanvas(const Box& b, int pad, const Canvas& canvas) {
    return b.right < -pad || b.bottom < -pad || b.left > canvas.width() + pad || b.top > canvas.height() + pad;
}

// Checks in with the backend; without a canvas, reports the missing window and ends the run.
Canvas& ready(const Call& call) {
    // The check-in comes before the canvas test, so a backend may end the run here first; fail()
    // does not return, so the dereference below has a canvas.
    backend::enter(call);
    Kit& k = kit();
    if (!k.canvas) backend::fail(kNoWindow);
    return *k.canvas;
}

// Draws under the canvas lock; the drawing changes at most rows top .. bottom-1.
template <typename Draw>
void drawLocked(int top, int bottom, Draw draw) {
    Kit& k = kit();
    {
        // One lock spans the drawing and its row marks, so whoever takes the lock next never finds
        // changed pixels whose rows are unmarked.
        std::lock_guard<std::mutex> lock(k.canvasMutex);
        draw(*k.canvas);
        k.markDirty(top, bottom);
    }
    // Counted after the unlock: a reader that sees the new number finds the drawing finished.
    k.canvasVersion.fetch_add(1);
    backend::changed();
    while (k.canvasWanted.load()) std::this_thread::yield();
}

}  // namespace

Kit& kit() {
    static Kit* const instance = new Kit;
    return *instance;
}

// 0 to 124 is on, 125 to 249 is off, and 250 starts the next period.
bool cursorPhaseOn(std::int64_t milliseconds) { return milliseconds % (2 * kCursorHalfPeriodMs) < kCursorHalfPeriodMs; }

void Kit::writeConsole(const char* bytes, std::size_t size) {
    {
        std::lock_guard<std::mutex> lock(consoleMutex);
        console.write(bytes, size);
    }
    consoleVersion.fetch_add(1);
}

// Needs a canvas. On one 100 rows high, -5 to 20 is cut to 0 to 20, while 120 to 150 becomes 120
// to 100, an empty range that widenRows() ignores.
void Kit::markDirty(int top, int bottom) {
    widenRows(dirtyTop, dirtyBottom, std::max(top, 0), std::min(bottom, canvas->height()));
}

bool Kit::makeSurfaces(int width, int height, std::string& error) {
    font = Font::find(error);
    if (!font) return false;
    overlay = Overlay::make(*font, width, height, error);
    if (!overlay) return false;
    // Built outside the lock, which is then held only for the move; if this fails, the kit's
    // canvas is left as it was.
    auto made = makeCanvas(width, height, *font, kTextSize, error);
    if (!made) return false;
    std::lock_guard<std::mutex> lock(canvasMutex);
    canvas = std::move(made);
    return true;
}

// Equal dirty bounds mean no rows are waiting. The version counters are not rewound, so they keep
// rising from one run to the next.
void Kit::reset() {
    {
        std::lock_guard<std::mutex> lock(canvasMutex);
        canvas.reset();
        dirtyTop = dirtyBottom = 0;
    }
    {
        std::lock_guard<std::mutex> lock(consoleMutex);
        console.reset();
    }
    overlay.reset();
    font.reset();
    keys.releaseAll();
    textCursor = true;
    pen = {0xFFFFFF, 1};
    fill = 0;
}

bool createWindow(double width, double height, bool centred) {
    // Not ready(), which would end the run because there is no canvas yet.
    backend::enter({Op::createWindow, {width, height, double(centred)}, nullptr, nullptr, 0});
    Kit& k = kit();
    if (k.canvas) {
        std::fprintf(stderr, "drawkit: the drawing window is already open\n");
        return false;
    }
    // Sizes are truncated before the check: NaN and 0.9 become 0 and are refused, 16384.7 becomes
    // 16384 and passes.
    const int w = toPixel(width), h = toPixel(height);
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        std::fprintf(stderr, "drawkit: cannot open a drawing window of %g x %g pixels\n", width, height);
        return false;
    }
    return backend::open(w, h, centred);
}

void setTextCursor(bool on) {
    ready({Op::setTextCursor, {double(on)}, nullptr, nullptr, 0});
    // exchange() returns the old flag, so setting the same value again tells the backend nothing.
    if (kit().textCursor.exchange(on) != on) backend::changed();
}

void setOutline(Colour colour, int width) {
    ready({Op::setOutline, {double(colour), double(width)}, nullptr, nullptr, 0});
    // Only the low 24 bits of the colour are kept, and a width of 0 or less becomes 1.
    kit().pen = {colour & 0xFFFFFF, std::max(width, 1)};
}

void setFill(Colour colour) {
    ready({Op::setFill, {double(colour)}, nullptr, nullptr, 0});
    kit().fill = colour & 0xFFFFFF;
}

void rectangle(double x1, double y1, double x2, double y2) {
    Canvas& canvas = ready({Op::rectangle, {x1, y1, x2, y2}, nullptr, nullptr, 0});
    // Clamping to just past the canvas keeps every visible pixel where it was.
    const Kit& k = kit();
    const int pad = k.pen.width + 2;
    Box b = boxOf(x1, y1, x2, y2);
    if (offCanvas(b, pad, canvas)) return;
    // With a pen of 1 the pad is 3, so on a canvas 640 wide a rectangle from -1000 to 5000 is
    // drawn from -3 to 643, its sides still out of view.
    b = {std::max(b.left, -pad), std::max(b.top, -pad), std::min(b.right, canvas.width() + pad),
         std::min(b.bottom, canvas.height() + pad)};
    drawLocked(b.top - pad, b.bottom + pad, [&](Canvas& c) { c.rectangle(b, k.pen, k.fill); });
}

void ellipse(double x1, double y1, double x2, double y2) {
    Canvas& canvas = ready({Op::ellipse, {x1, y1, x2, y2}, nullptr, nullptr, 0});
    const Kit& k = kit();
    const int pad = k.pen.width + 2;
    const Box b = boxOf(x1, y1, x2, y2);
    if (offCanvas(b, pad, canvas)) return;
    // An ellipse cannot be clamped as a rectangle is, since another box would bend its curve
    // differently.
    if (far(b.left) || far(b.top) || far(b.right) || far(b.bottom)) return;
    drawLocked(b.top - pad, b.bottom + pad, [&](Canvas& c) { c.ellipse(b, k.pen, k.fill); });
}

void polygon(const Point* points, int count) {
    ready({Op::polygon, {}, nullptr, points, count});
    // Checked before points[0] is read.
    if (!points || count < 1) return;
    int top = points[0].y, bottom = points[0].y;
    for (int i = 0; i < count; ++i) {
        // A single far point drops the whole polygon, before anything is drawn.
        if (far(points[i].x) || far(points[i].y)) return;
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const Kit& k = kit();
    const int pad = k.pen.width + 2;
    drawLocked(top - pad, bottom + pad, [&](Canvas& c) { c.polygon(points, count, k.pen, k.fill); });
}

void text(double x, double y, const char* cp1251) {
    ready({Op::text, {x, y}, cp1251, nullptr, 0});
    const int px = toPixel(x), py = toPixel(y);
    if (!cp1251 || !*cp1251 || far(px) || far(py)) return;
    const Kit& k = kit();
    // Text at y = 100 marks rows 98 to 147. It takes the pen's colour, not the fill.
    drawLocked(py - 2, py + int(2 * kTextSize), [&](Canvas& c) { c.text(px, py, cp1251, k.pen.colour); });
}

void clear() {
    ready({Op::clear, {}, nullptr, nullptr, 0});
    const Kit& k = kit();
    // The huge bottom stands for the last row; markDirty() cuts it to the canvas height.
    drawLocked(0, 1 << 30, [&](Canvas& c) { c.clear(k.fill); });
}

void sleep(int milliseconds) {
    ready({Op::sleep, {double(milliseconds)}, nullptr, nullptr, 0});
    // The check-in saw the number as given; the pause itself is never negative, so it cannot turn
    // a virtual clock back.
    backend::sleep(std::max(milliseconds, 0));
}

}  // namespace drawkit

short GetAsyncKeyState(int vk) {
    using namespace drawkit;
    ready({Op::key, {double(vk)}, nullptr, nullptr, 0});
    // Bit 0x8000 becomes the sign of the short, so a key that is down gives a negative result.
    return short(backend::key(vk));
}
