/*
 * Sleeps through most of a pause and yields through the rest, correcting its margin after each
 * sleep.
 */
#include "pause.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace drawkit {

void Pause::operator()(int milliseconds) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(milliseconds);
    // The initial average of 200000 gives 350000 ns; a pause no longer than the margin skips the
    // sleep.
    const nanoseconds early(std::clamp<std::int64_t>(overshootNs_ * 3 / 2 + 50000, 50000, 1000000));
    if (deadline - start > early) {
        const auto wake = deadline - early;
        std::this_thread::sleep_until(wake);
        const std::int64_t over = duration_cast<nanoseconds>(steady_clock::now() - wake).count();
        // Moves an eighth of the way, so one late wake-up shifts the average little.
        overshootNs_ += (over - overshootNs_) / 8;
    }
    while (steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace drawkit
