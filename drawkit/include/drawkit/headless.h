// The headless backend: runs a program's main with no window, on a virtual clock, with keys
// chosen by the caller, and keeps what it printed and drew. For tests and benchmarks: link it
// (drawkit::headless, pkg-config drawkit-headless) in place of the window kit, never with it,
// and build the program with its main renamed (-Dmain=program_main) to call it from a test.
// CMake does both in one step: find_package(drawkit), then
// drawkit_add_headless_test(name PROGRAM program.cpp SOURCES test.cpp) builds and registers the test.
//
//     headless::Config config;
//     config.keys = [](int vk) -> std::uint16_t { return vk == VK_CONTROL ? 0x8000 : 0; };
//     config.maxCalls = 10000;
//     headless::Result result = headless::run(program_main, config);
//
// Threads. Everything here, and the program's own kit calls, on one thread, one run at a time;
// the callbacks run on that thread, inside the program's kit calls.
//
// Output. From the program's createWindow() to the end of run(), what the process writes to
// stdout (printf, std::cout, write(1, ...)) goes to Result::out only; stdout is back after it.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawkit/call.h"
#include "drawkit/drawkit.h"

namespace drawkit::headless {

// One operation as the program called it.
struct Call {
    Op op;
    double a[6];               // the numeric arguments in order (colour, width, corners, angles,
                               // ms, vk; drawImage: x, y and the width and height drawn), 0 past
                               // the last
    std::string text;          // text(), textSize(); the path of loadImage(), savePicture() and
                               // playSound() (empty for playSound(nullptr))
    std::vector<Point> points; // polygon()
    std::int64_t time;         // virtual milliseconds when it was called
};

struct Config {
    // The result of each GetAsyncKeyState query, returned to the program as it is; every key is
    // up when empty. 0x8000 says the key is down. 0x0001 says it went down since the previous
    // query of that key, and a program that counts presses counts one for every query that
    // sees it: set it only on the first query after each press (a script that returns 0x8001
    // while a key is held presses it at every query), and 0x0001 alone for a tap that began and
    // ended since the previous query.
    std::function<std::uint16_t(int vk)> keys;
    // The result of each pointer() query; {0, 0, false}, never over the canvas, when empty. The
    // mouse buttons are keys: VK_LBUTTON, VK_RBUTTON and VK_MBUTTON.
    std::function<Pointer()> pointer;
    // What the user types: each string's CP1251 characters join the kit's queue (at most 256
    // wait, as in a window) once the virtual clock reaches at, in order, for typed() to take.
    // Enter is 13, Backspace 8, Tab 9, Escape 27.
    struct Typing {
        std::int64_t at;
        std::string cp1251;
    };
    std::vector<Typing> typed;
    // The wheel: steps (positive away from the user, fractions adding up) turned once the
    // virtual clock reaches at, for wheel() to take.
    struct Turn {
        std::int64_t at;
        double steps;
    };
    std::vector<Turn> wheel;
    // Sees every operation before it runs. playSound() needs no audio device here: it reads the
    // file as a window would, and is true for a sound the kit can play.
    std::function<void(const Call&)> onCall;
    // The run unwinds out of main at the first operation past either limit; 0 is no limit.
    std::uint64_t maxCalls = 0;
    std::int64_t maxMilliseconds = 0;
};

struct Result {
    std::string out;            // every byte the program wrote to stdout
    std::uint64_t calls = 0;    // operations run
    std::int64_t time = 0;      // virtual milliseconds at the end
    bool stopped = false;       // ended by a limit or stop(), not by main returning
};

// A kit failure (such as drawing before the window is open), which ends a real run with exit
// code 1. Its message also goes to stderr.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs entry from a fresh kit to its end, a limit or stop(). Throws Failure on a kit failure;
// other exceptions, from the program or a callback, pass through, the run ended.
Result run(int (*entry)(), const Config& config = {});

// From a callback: the next operation unwinds the run.
void stop();
// Virtual milliseconds since the run began; sleep() advances them. The program's now() gives
// the same.
std::int64_t now();

// The last run's canvas, until the next run; width() and height() are 0 when it opened none.
int width();
int height();
// 0x00BBGGRR, as the program's colours; only for a canvas, with 0 <= x < width() and
// 0 <= y < height().
Colour pixel(int x, int y);
// The canvas as a PNG file, with the console overlay drawn over a copy when withConsole is set.
// False, with the reason in *error when given, when there is no canvas or the file cannot be
// written.
bool savePng(const char* path, bool withConsole, std::string* error = nullptr);

}  // namespace drawkit::headless
