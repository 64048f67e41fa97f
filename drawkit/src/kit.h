// The kit's core state, shared by the operations and the backend, and the hooks each backend
// (one file per platform, chosen at link time) implements.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "canvas.h"
#include "drawkit/call.h"
#include "console.h"
#include "font.h"
#include "keys.h"
#include "overlay.h"

namespace drawkit {

struct Kit {
    // Written by the program thread under canvasMutex, one drawing call at a time; read by the
    // window thread under the same lock. canvasVersion counts the changes; the rows changed
    // since the window thread last took them run from dirtyTop to dirtyBottom.
    std::unique_ptr<Canvas> canvas;
    std::mutex canvasMutex;
    std::atomic<std::uint64_t> canvasVersion{0};
    int dirtyTop = 0, dirtyBottom = 0;
    // Set by the window thread while it waits for the canvas lock: the program thread then lets
    // it in before drawing again, so that continuous drawing cannot keep the window behind.
    std::atomic<bool> canvasWanted{false};

    // Fed by the stdout reader thread, read by the window thread.
    ConsoleModel console;
    std::mutex consoleMutex;
    std::atomic<std::uint64_t> consoleVersion{0};

    std::unique_ptr<Font> font;
    std::unique_ptr<Overlay> overlay;
    KeyTable keys;
    std::atomic<bool> textCursor{true};

    // The program thread's drawing state.
    Pen pen{0xFFFFFF, 1};
    Colour fill = 0;

    void writeConsole(const char* bytes, std::size_t size);
    // With canvasMutex held: rows top .. bottom-1 changed.
    void markDirty(int top, int bottom);
    // Makes the font, the overlay and an all-black canvas; false with the reason in error.
    bool makeSurfaces(int width, int height, std::string& error);
    // Back to the state before the window opened (headless runs start from it).
    void reset();
};

// Widens the rows top .. bottom-1 (none when top >= bottom) to take in rows first .. last-1.
inline void widenRows(int& top, int& bottom, int first, int last) {
    if (first >= last) return;
    if (top >= bottom) {
        top = first;
        bottom = last;
    } else {
        top = std::min(top, first);
        bottom = std::max(bottom, last);
    }
}

// The one kit of the process. Never destroyed: no exit path waits for a static destructor.
Kit& kit();

// The blink phase of the cursor mark: on for the first half of every 250 ms.
constexpr std::int64_t kCursorHalfPeriodMs = 125;
bool cursorPhaseOn(std::int64_t milliseconds);

// One operation as the program called it, for the backend's bookkeeping.
struct Call {
    Op op;
    double a[4];
    const char* text;
    const Point* points;
    int count;
};

namespace backend {
// Opens the window for a canvas of width x height; false after the reason went to stderr.
bool open(int width, int height, bool centred);
// Runs at the start of every operation, before it touches anything.
void enter(const Call& call);
// The canvas or the cursor flag changed.
void changed();
void sleep(int milliseconds);
std::uint16_t key(int vk);
// Reports a kit failure and ends the run.
[[noreturn]] void fail(const char* message);
}  // namespace backend

}  // namespace drawkit
