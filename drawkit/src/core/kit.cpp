// The operations: each checks in with the backend, draws under the canvas lock and reports the
// change.
#include "core/kit.h"

#include "core/blend.h"
#include "core/clip.h"
#include "core/file.h"
#include "core/report.h"
#include "core/system.h"
#include "core/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "drawkit/drawkit.h"

namespace drawkit {
namespace {

constexpr char kNoWindow[] = "Ошибка: Окно рисования не создано!    ";

// Wider outlines cover every canvas the kit makes just the same.
constexpr int kMaxPenWidth = 1 << 16;

// Larger text would only make glyphs far larger than any canvas.
constexpr int kMaxTextSize = 4096;

// Checks in with the backend; without a canvas, reports the missing window and ends the run.
Canvas& ready(const Call& call) {
    backend::enter(call);
    Kit& k = kit();
    // Input queries are a program's wait for input; the clock neither waits nor ends one.
    const bool poll = call.op == Op::key || call.op == Op::pointer || call.op == Op::typed || call.op == Op::wheel;
    if (!poll && call.op != Op::now) k.keyPolls.other();
    Canvas* canvas = k.handoff.canvas();
    if (!canvas) backend::fail(kNoWindow);
    return *canvas;
}

// Draws a path clipped to just past the canvas.
void drawPath(const std::vector<PathPoint>& path, const Pen& pen, Colour fill) {
    if (path.empty()) return;
    int top = kFar, bottom = -kFar;
    for (const PathPoint& p : path) {
        top = std::min(top, int(std::floor(p.y)));
        bottom = std::max(bottom, int(std::ceil(p.y)));
    }
    const int pad = padOf(pen);
    kit().handoff.draw(top - pad, bottom + pad,
                       [&](Canvas& c) { c.path(path.data(), int(path.size()), pen, fill); });
}

// Draws an open path in the outline pen, clipped to just past the canvas: the parts that fall
// near it, each round at its ends (which lie beyond the canvas's edge wherever it was cut).
void drawPolyline(const std::vector<PathPoint>& path, const Canvas& canvas) {
    const Pen& pen = kit().pen;
    const int pad = padOf(pen);
    for (const std::vector<PathPoint>& part : clipPolyline(path, keepArea(pad, canvas))) {
        int top = kFar, bottom = -kFar;
        for (const PathPoint& p : part) {
            top = std::min(top, int(std::floor(p.y)));
            bottom = std::max(bottom, int(std::ceil(p.y)));
        }
        kit().handoff.draw(top - pad, bottom + pad,
                           [&](Canvas& c) { c.polyline(part.data(), int(part.size()), pen); });
    }
}

// The ellipse inscribed in the box, filled and outlined; boxes at most two pixels across all
// outline.
void drawEllipse(const Box& b, const Canvas& canvas) {
    const Kit& k = kit();
    const int pad = padOf(k.pen);
    if (!outOfRange(b.left) && !outOfRange(b.top) && !outOfRange(b.right) && !outOfRange(b.bottom)) {
        kit().handoff.draw(b.top - pad, b.bottom + pad, [&](Canvas& c) { c.ellipse(b, k.pen, k.fill); });
        return;
    }
    // In 64 bits: corners as far as 2^30 either side make a box 2^31 across.
    const std::int64_t across = std::int64_t(b.right) - b.left, down = std::int64_t(b.bottom) - b.top;
    if (across <= 2 || down <= 2) {  // all outline, as a rectangle of it
        const Box kept = clampBox(b, pad, canvas);
        kit().handoff.draw(kept.top - pad, kept.bottom + pad, [&](Canvas& c) { c.ellipse(kept, k.pen, k.fill); });
        return;
    }
    // The same ellipse as the canvas draws: through the centres of the box's border pixels.
    const double rx = double(across) / 2, ry = double(down) / 2;
    const Area keep = keepArea(pad, canvas);
    drawPath(clipPath(ellipseOutline(b.left + rx, b.top + ry, rx - 0.5, ry - 0.5, keep), keep), k.pen, k.fill);
}

// arc() and pie(): the part of the box's ellipse from start through sweep degrees.
void drawArc(const Call& call, bool pie) {
    const Canvas& canvas = ready(call);
    const double start = call.a[4], sweep = call.a[5];
    if (!std::isfinite(start) || std::isnan(sweep)) return;
    const Kit& k = kit();
    const int pad = padOf(k.pen);
    const Box b = boxOf(call.a[0], call.a[1], call.a[2], call.a[3]);
    if (offCanvas(b, pad, canvas)) return;
    const std::int64_t across = std::int64_t(b.right) - b.left, down = std::int64_t(b.bottom) - b.top;
    const double rx = double(across) / 2, ry = double(down) / 2, cx = b.left + rx, cy = b.top + ry;
    const Area keep = keepArea(pad, canvas);
    if (across <= 2 || down <= 2 || (pie && std::fabs(sweep) >= 360)) return drawEllipse(b, canvas);
    if (std::fabs(sweep) >= 360) {
        std::vector<PathPoint> round = ellipseOutline(cx, cy, rx - 0.5, ry - 0.5, keep);
        round.push_back(round.front());
        return drawPolyline(round, canvas);
    }
    const Arc part = rayArc(cx, cy, rx - 0.5, ry - 0.5, start, sweep);
    if (!outOfRange(b.left) && !outOfRange(b.top) && !outOfRange(b.right) && !outOfRange(b.bottom)) {
        kit().handoff.draw(b.top - pad, b.bottom + pad, [&](Canvas& c) {
            if (pie) {
                c.pie(part, k.pen, k.fill);
            } else {
                c.arc(part, k.pen);
            }
        });
        return;
    }
    std::vector<PathPoint> curve = ellipseArc(part, keep);
    if (!pie) return drawPolyline(curve, canvas);
    curve.insert(curve.begin(), PathPoint{cx, cy});
    drawPath(clipPath(curve, keep), k.pen, k.fill);
}

}  // namespace

Kit& kit() {
    static Kit* const instance = new Kit;
    return *instance;
}

bool cursorPhaseOn(std::int64_t milliseconds) { return milliseconds % (2 * kCursorHalfPeriodMs) < kCursorHalfPeriodMs; }

void Kit::writeConsole(const char* bytes, std::size_t size) {
    {
        std::lock_guard<std::mutex> lock(consoleMutex);
        console.write(bytes, size);
    }
    handoff.changed();
}

bool Kit::makeSurfaces(int width, int height, std::string& error) {
    font = Font::find(error);
    if (!font) return false;
    overlay = Overlay::make(*font, width, height, error);
    if (!overlay) return false;
    auto made = makeCanvas(width, height, *font, textSize, error);
    if (!made) return false;
    handoff.install(std::move(made));
    return true;
}

void Kit::reset() {
    handoff.install(nullptr);
    {
        std::lock_guard<std::mutex> lock(consoleMutex);
        console.reset();
    }
    overlay.reset();
    font.reset();
    keys.releaseAll();
    keyPolls.other();
    typed.clear();
    wheel.clear();
    textCursor = true;
    pen = {0xFFFFFF, 1};
    fill = 0;
    textSize = kTextSize;
}

bool createWindow(double width, double height, bool centred) {
    backend::enter({Op::createWindow, {width, height, double(centred)}, nullptr, nullptr, 0});
    Kit& k = kit();
    if (k.handoff.canvas()) {
        report("the drawing window is already open");
        return false;
    }
    const int w = toPixel(width), h = toPixel(height);
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        char reason[96];
        std::snprintf(reason, sizeof reason, "cannot open a drawing window of %g x %g pixels", width, height);
        report(reason);
        return false;
    }
    return backend::open(w, h, centred);
}

void setTextCursor(bool on) {
    ready({Op::setTextCursor, {double(on)}, nullptr, nullptr, 0});
    if (kit().textCursor.exchange(on) != on) kit().handoff.changed();
}

void setOutline(Colour colour, int width) {
    ready({Op::setOutline, {double(colour), double(width)}, nullptr, nullptr, 0});
    kit().pen = {colour & 0xFFFFFF, std::clamp(width, 1, kMaxPenWidth)};
}

void setFill(Colour colour) {
    ready({Op::setFill, {double(colour)}, nullptr, nullptr, 0});
    kit().fill = colour & 0xFFFFFF;
}

void rectangle(double x1, double y1, double x2, double y2) {
    Canvas& canvas = ready({Op::rectangle, {x1, y1, x2, y2}, nullptr, nullptr, 0});
    const Kit& k = kit();
    const int pad = padOf(k.pen);
    const Box b = boxOf(x1, y1, x2, y2);
    if (offCanvas(b, pad, canvas)) return;
    const Box kept = clampBox(b, pad, canvas);
    kit().handoff.draw(kept.top - pad, kept.bottom + pad, [&](Canvas& c) { c.rectangle(kept, k.pen, k.fill); });
}

void ellipse(double x1, double y1, double x2, double y2) {
    const Canvas& canvas = ready({Op::ellipse, {x1, y1, x2, y2}, nullptr, nullptr, 0});
    const Box b = boxOf(x1, y1, x2, y2);
    if (offCanvas(b, padOf(kit().pen), canvas)) return;
    drawEllipse(b, canvas);
}

void polygon(const Point* points, int count) {
    Canvas& canvas = ready({Op::polygon, {}, nullptr, points, count});
    if (!points || count < 1) return;
    const Kit& k = kit();
    const int pad = padOf(k.pen);
    int top = points[0].y, bottom = points[0].y;
    bool reachesFar = false;
    for (int i = 0; i < count; ++i) {
        reachesFar = reachesFar || outOfRange(points[i].x) || outOfRange(points[i].y);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    if (!reachesFar) {
        kit().handoff.draw(top - pad, bottom + pad, [&](Canvas& c) { c.polygon(points, count, k.pen, k.fill); });
        return;
    }
    std::vector<PathPoint> path(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) path[std::size_t(i)] = {points[i].x + 0.5, points[i].y + 0.5};
    drawPath(clipPath(path, keepArea(pad, canvas)), k.pen, k.fill);
}

void line(double x1, double y1, double x2, double y2) {
    const Canvas& canvas = ready({Op::line, {x1, y1, x2, y2}, nullptr, nullptr, 0});
    drawPolyline({{toPixel(x1) + 0.5, toPixel(y1) + 0.5}, {toPixel(x2) + 0.5, toPixel(y2) + 0.5}}, canvas);
}

void arc(double x1, double y1, double x2, double y2, double start, double sweep) {
    drawArc({Op::arc, {x1, y1, x2, y2, start, sweep}, nullptr, nullptr, 0}, false);
}

void pie(double x1, double y1, double x2, double y2, double start, double sweep) {
    drawArc({Op::pie, {x1, y1, x2, y2, start, sweep}, nullptr, nullptr, 0}, true);
}

void setPixel(double x, double y, Colour colour) {
    const Canvas& canvas = ready({Op::setPixel, {x, y, double(colour)}, nullptr, nullptr, 0});
    const int px = toPixel(x), py = toPixel(y);
    if (std::isnan(x) || std::isnan(y) || px < 0 || py < 0 || px >= canvas.width() || py >= canvas.height()) return;
    kit().handoff.draw(py, py + 1, [&](Canvas& c) { c.setPixel(px, py, colour); });
}

Colour pixel(double x, double y) {
    // The window thread only reads the canvas, so the program thread reads it without the lock.
    const Canvas& canvas = ready({Op::pixel, {x, y}, nullptr, nullptr, 0});
    const int px = toPixel(x), py = toPixel(y);
    if (std::isnan(x) || std::isnan(y) || px < 0 || py < 0 || px >= canvas.width() || py >= canvas.height()) return 0;
    const Rgb p = canvas.at(px, py);
    return Colour(p.r) | Colour(p.g) << 8 | Colour(p.b) << 16;
}

void text(double x, double y, const char* cp1251) {
    ready({Op::text, {x, y}, cp1251, nullptr, 0});
    const int px = toPixel(x), py = toPixel(y);
    if (!cp1251 || !*cp1251 || outOfRange(px) || outOfRange(py)) return;
    const Kit& k = kit();
    kit().handoff.draw(py - 2, py + 2 * k.textSize, [&](Canvas& c) { c.text(px, py, cp1251, k.pen.colour); });
}

// The text size and the box are the program thread's, apart from the pixels the window thread
// reads: neither needs the lock.
void setTextSize(int pixels) {
    Canvas& canvas = ready({Op::setTextSize, {double(pixels)}, nullptr, nullptr, 0});
    const int em = std::clamp(pixels, 1, kMaxTextSize);
    if (em == kit().textSize) return;
    kit().textSize = em;
    canvas.setTextSize(em);
}

Size textSize(const char* cp1251) {
    Canvas& canvas = ready({Op::textSize, {}, cp1251, nullptr, 0});
    if (!cp1251 || !*cp1251) return {0, 0};
    return canvas.textBox(cp1251);
}

void clear() {
    ready({Op::clear, {}, nullptr, nullptr, 0});
    const Kit& k = kit();
    kit().handoff.draw(0, 1 << 30, [&](Canvas& c) { c.clear(k.fill); });
}

namespace {

// Draws the image into the box with corners (x1, y1) and (x2, y2), mirrored where a second corner
// comes before the first.
void drawImageBox(const Image& image, Canvas& canvas, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                  std::int64_t y2) {
    const FarBox box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const Box on = visiblePart(box, canvas.width(), canvas.height());
    if (image.empty() || on.left >= on.right || on.top >= on.bottom) return;
    kit().handoff.draw(on.top, on.bottom, [&](Canvas& c) {
        blendImage(image, box, x2 < x1, y2 < y1, c.writable(), c.stride(), c.width(), c.height());
        c.wrote(on);
    });
}

}  // namespace

void drawImage(const Image& image, double x, double y) {
    Canvas& canvas = ready({Op::drawImage, {x, y, double(image.width()), double(image.height())}, nullptr, nullptr, 0});
    const std::int64_t left = toPixel(x), top = toPixel(y);
    drawImageBox(image, canvas, left, top, left + image.width(), top + image.height());
}

void drawImage(const Image& image, double x, double y, double width, double height) {
    Canvas& canvas = ready({Op::drawImage, {x, y, width, height}, nullptr, nullptr, 0});
    drawImageBox(image, canvas, toPixel(x), toPixel(y), toPixel(x + width), toPixel(y + height));
}

bool savePicture(const char* path) {
    const Canvas& canvas = ready({Op::savePicture, {}, path, nullptr, 0});
    if (!path || !*path) {
        note("cannot save the picture: no file named");
        return false;
    }
    // Only the program thread draws, so it reads the canvas without the lock.
    std::string error;
    if (writePng(path, canvas.pixels(), canvas.width(), canvas.height(), canvas.stride(), error)) return true;
    note(error);  // not kept for a failure box: a program may save again and again
    return false;
}

Pointer pointer() {
    ready({Op::pointer, {}, nullptr, nullptr, 0});
    if (const int pause = kit().keyPolls.query()) backend::idle(pause);
    return backend::pointer();
}

void sleep(int milliseconds) {
    ready({Op::sleep, {double(milliseconds)}, nullptr, nullptr, 0});
    kit().handoff.pausing();
    backend::sleep(std::max(milliseconds, 0));
}

double now() {
    ready({Op::now, {}, nullptr, nullptr, 0});
    return backend::now();
}

int typed() {
    ready({Op::typed, {}, nullptr, nullptr, 0});
    if (const int pause = kit().keyPolls.query()) backend::idle(pause);
    return kit().typed.pop();
}

int wheel() {
    ready({Op::wheel, {}, nullptr, nullptr, 0});
    if (const int pause = kit().keyPolls.query()) backend::idle(pause);
    return kit().wheel.take();
}

bool playSound(const char* path) {
    ready({Op::playSound, {}, path, nullptr, 0});
    std::string error;
    if (!path) {
        backend::playSound(nullptr, error);  // stopping needs no device
        return true;
    }
    Sound sound;
    std::vector<unsigned char> bytes;
    if (!*path) {
        error = "cannot play a sound: no file named";
    } else if (std::string why = readWholeFile(path, bytes); !why.empty() || !decodeWav(bytes.data(), bytes.size(), sound, why)) {
        error = std::string("cannot play ") + path + ": " + why;
    } else if (backend::playSound(&sound, why)) {
        return true;
    } else {
        error = std::string("cannot play ") + path + ": " + why;
    }
    note(error);  // not kept for a failure box: the program goes on without the sound
    return false;
}

}  // namespace drawkit

// The programs' GetAsyncKeyState, under the name the system leaves free (core/system.h).
extern "C" short drawkit_GetAsyncKeyState(int vk) {
    using namespace drawkit;
    ready({Op::key, {double(vk)}, nullptr, nullptr, 0});
    if (const int pause = kit().keyPolls.query()) backend::idle(pause);
    return short(backend::key(vk));
}
