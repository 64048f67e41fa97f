// long_runs: runs driftpad's free play and quadbounce headless for many frames and checks that
// the heap stops growing once they are warm.
//     long_runs DRIFTPAD_FRAMES QUADBOUNCE_FRAMES
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawkit/headless.h"

int driftpad_main();
int quadbounce_main();

namespace hl = drawkit::headless;

namespace {

constexpr long kAllowedGrowth = 64 * 1024;

long heapInUse() { return long(mallinfo2().uordblks); }

struct Heap {
    long warm = 0, end = 0;
};

// Reports the heap after a tenth of the frames and at the end; true when it stayed flat.
bool report(const char* name, long frames, const Heap& heap) {
    const long growth = heap.end - heap.warm;
    std::printf("%-10s %9ld frames  heap after warm-up %8ld B  at the end %8ld B  growth %6ld B\n", name, frames,
                heap.warm, heap.end, growth);
    return growth <= kAllowedGrowth;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: long_runs DRIFTPAD_FRAMES QUADBOUNCE_FRAMES\n");
        return 2;
    }
    const long driftFrames = std::atol(argv[1]), bounceFrames = std::atol(argv[2]);

    // driftpad: Ctrl held, Shift in the first three frames, so the rest is free play.
    static long frame;
    static Heap drift, bounce;
    static long driftTotal;
    driftTotal = driftFrames;
    frame = -1;
    hl::Config free;
    free.keys = [](int vk) -> std::uint16_t {
        if (vk == VK_CONTROL) {
            ++frame;
            if (frame == driftTotal / 10) drift.warm = heapInUse();
            if (frame == driftTotal) {
                drift.end = heapInUse();
                hl::stop();
            }
            return 0x8000;
        }
        return vk == VK_SHIFT && frame < 3 ? 0x8000 : 0;
    };
    hl::run(driftpad_main, free);

    static long bounceTotal;
    bounceTotal = bounceFrames;
    frame = 0;
    hl::Config animation;
    animation.maxMilliseconds = bounceFrames * 50;
    animation.onCall = [](const hl::Call& call) {
        if (call.op != drawkit::Op::sleep) return;
        if (++frame == bounceTotal / 10) bounce.warm = heapInUse();
        if (frame == bounceTotal) bounce.end = heapInUse();
    };
    std::srand(1);
    hl::run(quadbounce_main, animation);

    const bool flat = report("driftpad", driftFrames, drift) & report("quadbounce", bounceFrames, bounce);
    std::puts(flat ? "heap flat" : "heap GROWS");
    return flat ? 0 : 1;
}
