// The kit's core state, shared by the operations and the backend, and the hooks a backend
// (one file per platform, chosen at link time) implements.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/canvas.h"
#include "drawkit/call.h"
#include "core/console.h"
#include "core/font.h"
#include "core/handoff.h"
#include "core/input.h"
#include "core/keys.h"
#include "core/overlay.h"

namespace drawkit {

struct Sound;

struct Kit {
    // The canvas, what changed on it, and the window thread's wake-up.
    Handoff handoff;

    // Fed by the stdout reader thread, read by the window thread.
    ConsoleModel console;
    std::mutex consoleMutex;

    std::unique_ptr<Font> font;
    std::unique_ptr<Overlay> overlay;
    KeyTable keys;
    KeyPollBackoff keyPolls;
    TypedQueue typed;
    WheelTotal wheel;
    std::atomic<bool> textCursor{true};

    // The program thread's drawing state. Text sizes are em sizes in pixels, whatever the
    // window's size.
    static constexpr int kTextSize = 24;
    Pen pen{0xFFFFFF, 1};
    Colour fill = 0;
    int textSize = kTextSize;

    // Hands text to the console and tells the window thread.
    void writeConsole(const char* bytes, std::size_t size);
    // Makes the font, the overlay and an all-black canvas; false with the reason in error.
    bool makeSurfaces(int width, int height, std::string& error);
    // Back to the state before the window opened (headless runs start from it).
    void reset();
};

// The one kit of the process. Never destroyed: no exit path waits for a static destructor.
Kit& kit();

// The blink phase of the cursor mark: on for the first half of every 250 ms.
constexpr std::int64_t kCursorHalfPeriodMs = 125;
bool cursorPhaseOn(std::int64_t milliseconds);

// One operation as the program called it, for the backend's bookkeeping.
struct Call {
    Op op;
    double a[6];
    const char* text;
    const Point* points;
    int count;
};

// The backend this build links: core/window_thread.cpp for every window platform, or
// headless/headless.cpp.
namespace backend {
// Opens the window for a canvas of width x height; false after the reason went to stderr.
bool open(int width, int height, bool centred);
// Runs at the start of every operation, before it touches anything.
void enter(const Call& call);
void sleep(int milliseconds);
// Gives up the core for a while: the program only polls keys.
void idle(int milliseconds);
std::uint16_t key(int vk);
Pointer pointer();
// Milliseconds since the window opened.
double now();
// Plays sound in place of the one playing (null: stops); false with the reason in error.
bool playSound(const Sound* sound, std::string& error);
// Reports a kit failure and ends the run.
[[noreturn]] void fail(const char* message);
}  // namespace backend

}  // namespace drawkit
