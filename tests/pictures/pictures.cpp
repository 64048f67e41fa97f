// pictures: draws the README's pictures of both programs through headless runs.
//     pictures OUTPUT_DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawkit/headless.h"

int driftpad_main();
int quadbounce_main();

namespace hl = drawkit::headless;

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
    return 0;
}
