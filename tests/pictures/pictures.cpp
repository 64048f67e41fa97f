// pictures: draws the README's pictures of both programs and of the picture examples, and the web
// gallery's of the other examples, through headless runs.
//     pictures OUTPUT_DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "drawkit/headless.h"

int driftpad_main();
int quadbounce_main();
int square_main();
int sketch_main();
int paint_main();
int viewer_main(int argc, char** argv);
int clock_main();
int typing_main();

namespace hl = drawkit::headless;

namespace {

// The picture viewer shows: quadbounce's icon, 256 pixels square with transparent corners.
std::string viewed;
int viewer() {
    char name[] = "viewer";
    char* argv[] = {name, viewed.data(), nullptr};
    return viewer_main(2, argv);
}

// The instant the clock's picture shows, 10:09:36 in UTC, so that it is the same picture every
// time it is drawn.
constexpr std::time_t kClockTime = 1767262176;  // 2026-01-01 10:09:36 UTC

bool save(const std::string& path) {
    std::string error;
    if (hl::savePng(path.c_str(), true, &error)) return true;
    std::fprintf(stderr, "pictures: %s\n", error.c_str());
    return false;
}

}  // namespace

// The clock example reads the wall clock with time(): this program is linked with
// -Wl,--wrap=time, which sends its calls here.
extern "C" std::time_t __wrap_time(std::time_t* out) {
    if (out) *out = kClockTime;
    return kClockTime;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pictures OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];

    // driftpad: Ctrl held throughout; the player steers left, shrinks the ellipse, steers up,
    // right, down and left again, and leaves the canvas at the end: three complaints.
    struct Steer {
        int vk, from, to;
    };
    static const Steer steering[] = {{VK_LEFT, 20, 50},  {VK_RWIN, 60, 100}, {VK_UP, 120, 150},
                                     {VK_RIGHT, 180, 210}, {VK_DOWN, 240, 270}, {VK_LEFT, 280, 320}};
    int pass = -1;
    hl::Config drift;
    drift.keys = [&pass](int vk) -> std::uint16_t {
        if (vk == VK_CONTROL) {
            if (++pass == 354) hl::stop();
            return 0x8000;
        }
        for (const Steer& s : steering)
            if (s.vk == vk && pass >= s.from && pass < s.to) return 0x8000;
        return 0;
    };
    hl::run(driftpad_main, drift);
    std::string error;
    if (!hl::savePng((dir + "/driftpad.png").c_str(), true, &error)) {
        std::fprintf(stderr, "pictures: %s\n", error.c_str());
        return 1;
    }

    // quadbounce: 400 frames (20 s) from the fixed start, with the cursor mark shown.
    std::srand(1);
    hl::Config bounce;
    bounce.maxMilliseconds = 400 * 50 - 25;
    hl::run(quadbounce_main, bounce);
    if (!hl::savePng((dir + "/quadbounce.png").c_str(), true, &error)) {
        std::fprintf(stderr, "pictures: %s\n", error.c_str());
        return 1;
    }

    // square: its 60th frame, the square a third of the way across.
    int shown = 0;
    hl::Config crossing;
    crossing.onCall = [&shown](const hl::Call& call) {
        if (call.op == drawkit::Op::sleep && ++shown == 60) hl::stop();
    };
    hl::run(square_main, crossing);
    if (!save(dir + "/square.png")) return 1;

    // sketch: a zigzag, then a line below it, drawn with the left button held.
    int step = -1;
    hl::Config sketching;
    sketching.pointer = [&step]() -> drawkit::Pointer {
        ++step;
        if (step < 120) return {40 + 3 * step, 60 + (step % 40 < 20 ? 6 * (step % 20) : 120 - 6 * (step % 20)), true};
        if (step == 240) hl::stop();
        return {60 + 2 * (step - 120), 240, true};
    };
    sketching.keys = [&step](int vk) -> std::uint16_t {
        return vk == VK_LBUTTON && step != 119 && step != 120 ? 0x8000 : 0;
    };
    hl::run(sketch_main, sketching);
    if (!save(dir + "/sketch.png")) return 1;

    // paint: three strokes, a wave in red, a loop in green and a line in blue, one frame (one
    // pointer query) a step.
    int frame = -1;
    hl::Config painting;
    painting.pointer = [&frame]() -> drawkit::Pointer {
        ++frame;
        const int t = frame % 100;
        if (frame < 100) return {40 + 4 * t, 120 + (t % 20 < 10 ? 4 * (t % 10) : 40 - 4 * (t % 10)), true};
        if (frame < 200) return {240 + (t < 50 ? 2 * t : 200 - 2 * t), 250 - (t < 50 ? t : 100 - t) * 3 / 2, true};
        if (frame == 300) hl::stop();
        return {60 + 3 * t, 290 - t / 2, true};
    };
    painting.keys = [&frame](int vk) -> std::uint16_t {
        if (vk == VK_LBUTTON) return frame % 100 < 99 ? 0x8000 : 0;
        if (vk == '2') return frame < 100 ? 0x8000 : 0;
        if (vk == '3') return frame >= 100 && frame < 200 ? 0x8000 : 0;
        if (vk == '4') return frame >= 200 ? 0x8000 : 0;
        return 0;
    };
    hl::run(paint_main, painting);
    if (!save(dir + "/paint.png")) return 1;

    // viewer: quadbounce's icon (./project.sh pictures copies it here), grown to its window's
    // height, the grey showing at its sides and through its corners.
    viewed = dir + "/quadbounce-icon.png";
    hl::Config viewing;
    viewing.maxCalls = 20;
    hl::run(viewer, viewing);
    if (!save(dir + "/viewer.png")) return 1;

    // clock: its first frame, at a fixed time (time() above) in UTC.
    setenv("TZ", "UTC0", 1);
    tzset();
    hl::Config ticking;
    ticking.onCall = [](const hl::Call& call) {
        if (call.op == drawkit::Op::sleep) hl::stop();
    };
    hl::run(clock_main, ticking);
    if (!save(dir + "/clock.png")) return 1;

    // typing: a name typed, Backspace taking back a letter, and Enter's greeting; the chime it
    // writes goes to a folder of its own, not the pictures'.
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "drawkit-pictures";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    hl::Config typing;
    typing.typed = {{100, "\xC0\xEDx\x08"}, {200, "\xED\xE0"}, {300, "\r"}};  // Анна
    typing.maxMilliseconds = 500;
    hl::run(typing_main, typing);
    std::filesystem::current_path(here);
    std::filesystem::remove_all(scratch);
    if (!save(dir + "/typing.png")) return 1;
    return 0;
}
