// web_reference: finds the frame of a program, run on the headless kit, whose picture (the
// canvas with the console over it, the cursor mark in either phase) is the page's picture.
//     web_reference driftpad|quadbounce PICTURE.rgba MAX_FRAMES
// PICTURE.rgba holds the page canvas's RGBA bytes. driftpad runs with Ctrl held; quadbounce with
// the C library's rand() of the page (musl's), from its unseeded state. Prints "frame N" and
// exits 0 on a match; else prints the closest frame and how many pixels differ there, exit 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/kit.h"
#include "drawkit/headless.h"

int driftpad_main();
int quadbounce_main();

// musl's rand(), which the page's programs call: a 64-bit LCG from seed 0, its top 31 bits.
namespace {
std::uint64_t muslSeed = 0;
}
extern "C" int rand() noexcept {
    muslSeed = 6364136223846793005ULL * muslSeed + 1;
    return int(muslSeed >> 33);
}

namespace {

namespace hl = drawkit::headless;

// Pixels of the composed picture, with the cursor mark on or off, that differ from the page's.
long differences(const std::vector<std::uint8_t>& page, bool cursor) {
    drawkit::Kit& k = drawkit::kit();
    const drawkit::Canvas& c = *k.handoff.canvas();
    if (page.size() != std::size_t(c.width()) * c.height() * 4) return -1;
    std::vector<std::uint32_t> picture(c.pixels(), c.pixels() + std::size_t(c.stride()) * c.height());
    {
        std::lock_guard<std::mutex> lock(k.consoleMutex);
        k.overlay->draw(picture.data(), c.stride(), k.console, cursor);
    }
    long differ = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const std::uint32_t p = picture[std::size_t(y) * c.stride() + x];
            const std::uint8_t* q = &page[(std::size_t(y) * c.width() + x) * 4];
            differ += q[0] != std::uint8_t(p >> 16) || q[1] != std::uint8_t(p >> 8) || q[2] != std::uint8_t(p) ||
                      q[3] != 0xFF;
        }
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "driftpad") != 0 && std::strcmp(argv[1], "quadbounce") != 0)) {
        std::fprintf(stderr, "usage: web_reference driftpad|quadbounce PICTURE.rgba MAX_FRAMES\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int maxFrames = std::atoi(argv[3]);
    const bool drift = std::strcmp(argv[1], "driftpad") == 0;

    int frames = 0, best = -1;
    long fewest = -1;
    bool matched = false;
    hl::Config config;
    config.keys = [](int vk) -> std::uint16_t { return vk == VK_CONTROL ? 0x8000 : 0; };
    // Every frame of both programs ends in a pause.
    config.onCall = [&](const hl::Call& call) {
        if (call.op != drawkit::Op::sleep) return;
        ++frames;
        for (const bool cursor : {false, true}) {
            const long d = differences(page, cursor);
            if (d >= 0 && (fewest < 0 || d < fewest)) {
                fewest = d;
                best = frames;
            }
        }
        if (fewest == 0) matched = true;
        if (matched || frames >= maxFrames) hl::stop();
    };
    hl::run(drift ? driftpad_main : quadbounce_main, config);
    if (matched) {
        std::printf("frame %d\n", best);
        return 0;
    }
    std::printf("no frame up to %d matches: frame %d is closest, with %ld pixels different\n", maxFrames, best,
                fewest);
    return 1;
}
