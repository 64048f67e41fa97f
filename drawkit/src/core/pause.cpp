/*
 * Sleeps to slightly before a deadline, then yields until it passes; each sleep's measured
 * overshoot adjusts the next early wake.
 */
#include "core/pause.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/system.h"

namespace drawkit {

std::int64_t Pause::earlyNs(int milliseconds) const {
    // At the initial 200000 this wants 350000 ns: a 10 ms pause takes it whole, a 1 ms pause is
    // capped at 200000.
    const std::int64_t wanted = overshootNs_ * 3 / 2 + 50000;
    return std::clamp<std::int64_t>(wanted, 0, std::min<std::int64_t>(1000000, milliseconds * 200000LL));
}

void Pause::learn(std::int64_t overshootNs) {
    // Moves an eighth of the way to each sample.
    overshootNs_ += (std::clamp<std::int64_t>(overshootNs, 0, kMaxSampleNs) - overshootNs_) / 8;
}

void Pause::operator()(int milliseconds) {
    using namespace std::chrono;
    if (milliseconds <= 0) return;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const auto wake = deadline - nanoseconds(earlyNs(milliseconds));
    sleepUntil(wake);
    learn(duration_cast<nanoseconds>(steady_clock::now() - wake).count());
    while (steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace drawkit
