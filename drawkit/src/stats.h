// The window thread's statistics, for tests and benchmarks.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace drawkit {

// What the window thread did, written to the file that DRAWKIT_STATS names four times a second,
// for tests and benchmarks. Times are steady-clock nanoseconds.
struct Stats {
    std::uint64_t repaints = 0;
    std::int64_t repaintNs = 0;
    std::int64_t repaintMaxNs = 0;  // the maxima leave out the first repaint, which waits for
    std::int64_t latencyMaxNs = 0;  // the window to map; latency runs from the first change not
    std::int64_t firstPaintNs = 0;  // shown to the end of the repaint that shows it
    std::int32_t recentNs[128] = {};  // the durations of the last repaints
    std::atomic<std::uint64_t> sleeps{0};  // the program's pauses, counted by the program thread
    std::atomic<std::int64_t> pausedNs{0};  // and the time it spent in them

    void record(std::int64_t began, std::int64_t ended, std::int64_t changed) {
        const std::int64_t took = ended - began;
        if (repaints == 0) {
            firstPaintNs = ended;
        } else {
            repaintMaxNs = std::max(repaintMaxNs, took);
            if (changed) latencyMaxNs = std::max(latencyMaxNs, ended - changed);
        }
        recentNs[repaints % 128] = std::int32_t(std::min<std::int64_t>(took, INT32_MAX));
        ++repaints;
        repaintNs += took;
    }

    void write(const std::string& path, std::int64_t now) const {
        const std::string temporary = path + ".new";
        FILE* f = std::fopen(temporary.c_str(), "w");
        if (!f) return;
        std::fprintf(f, "written_ns %lld\n", static_cast<long long>(now));
        std::fprintf(f, "repaints %llu\nrepaint_ns %lld\nrepaint_max_ns %lld\nlatency_max_ns %lld\n"
                        "first_paint_ns %lld\nsleeps %llu\npaused_ns %lld\nrecent_repaint_ns",
                     static_cast<unsigned long long>(repaints), static_cast<long long>(repaintNs),
                     static_cast<long long>(repaintMaxNs), static_cast<long long>(latencyMaxNs),
                     static_cast<long long>(firstPaintNs), static_cast<unsigned long long>(sleeps.load()),
                     static_cast<long long>(pausedNs.load()));
        for (std::uint64_t i = repaints > 128 ? repaints - 128 : 0; i < repaints; ++i)
            std::fprintf(f, " %d", recentNs[i % 128]);
        std::fputc('\n', f);
        std::fclose(f);
        std::rename(temporary.c_str(), path.c_str());
    }
};

}  // namespace drawkit
