// The window thread's statistics, for tests and benchmarks.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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
    // How much longer than asked each pause took (negative: shorter), the least of all and the
    // last 128; and, for the pauses that had something new to show, how long after the pause
    // began the repaint that shows it began: the most and the last 128.
    std::atomic<std::int64_t> overMinNs{INT64_MAX};
    std::atomic<std::int32_t> recentOverNs[128] = {};
    std::atomic<std::int64_t> pauseBeganNs{0};  // the earliest pause not yet shown, or 0
    std::int64_t pauseShownMaxNs = 0;
    std::uint64_t pausesShown = 0;
    std::int32_t recentShownNs[128] = {};

    // Program thread: a pause begins, before it asks for its repaint; a pause of asked ms took
    // tookNs.
    void pauseBegins(std::int64_t now) {
        std::int64_t none = 0;
        pauseBeganNs.compare_exchange_strong(none, now);
    }
    void paused(int askedMs, std::int64_t tookNs) {
        const std::int64_t over = tookNs - askedMs * 1000000LL;
        const std::uint64_t n = sleeps.load(std::memory_order_relaxed);
        recentOverNs[n % 128].store(std::int32_t(std::clamp<std::int64_t>(over, INT32_MIN, INT32_MAX)),
                                    std::memory_order_relaxed);
        if (over < overMinNs.load(std::memory_order_relaxed)) overMinNs.store(over, std::memory_order_relaxed);
        pausedNs.fetch_add(tookNs, std::memory_order_relaxed);
        sleeps.fetch_add(1, std::memory_order_release);
    }

    void record(std::int64_t began, std::int64_t ended, std::int64_t changed) {
        const std::int64_t took = ended - began;
        if (repaints == 0) {
            firstPaintNs = ended;
        } else {
            repaintMaxNs = std::max(repaintMaxNs, took);
            if (changed) latencyMaxNs = std::max(latencyMaxNs, ended - changed);
            // The first repaint to begin after a pause began shows what was drawn before it.
            std::int64_t pause = pauseBeganNs.load();
            if (pause && began >= pause && pauseBeganNs.compare_exchange_strong(pause, 0) && changed &&
                changed <= pause) {
                pauseShownMaxNs = std::max(pauseShownMaxNs, began - pause);
                recentShownNs[pausesShown++ % 128] = std::int32_t(std::min<std::int64_t>(began - pause, INT32_MAX));
            }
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
        const std::uint64_t pauses = sleeps.load(std::memory_order_acquire);
        std::fprintf(f, "\npause_over_min_ns %lld\nrecent_pause_over_ns",
                     static_cast<long long>(pauses ? overMinNs.load(std::memory_order_relaxed) : 0));
        for (std::uint64_t i = pauses > 128 ? pauses - 128 : 0; i < pauses; ++i)
            std::fprintf(f, " %d", recentOverNs[i % 128].load(std::memory_order_relaxed));
        std::fprintf(f, "\npause_shown_max_ns %lld\nrecent_pause_shown_ns", static_cast<long long>(pauseShownMaxNs));
        for (std::uint64_t i = pausesShown > 128 ? pausesShown - 128 : 0; i < pausesShown; ++i)
            std::fprintf(f, " %d", recentShownNs[i % 128]);
        std::fputc('\n', f);
        std::fclose(f);
        std::error_code ignored;  // replaces the old file, on Windows too
        std::filesystem::rename(temporary, path, ignored);
    }
};

}  // namespace drawkit
