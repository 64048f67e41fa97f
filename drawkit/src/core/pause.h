// The program thread's pause, on the steady clock (or a thread-less platform's own). The system's sleep overshoots by a tenth of
// a millisecond or more, which alone would cost a 10 ms frame loop a few per cent of its rate,
// so the pause sleeps to just before its deadline and yields the core through the rest. How
// early it wakes follows the overshoot it has seen, and the yielding part is bounded: at most a
// fifth of the pause, at most 1 ms, so that a loop of short pauses stays cheap. On a platform
// without threads the sleep and the yield are the page's turns (core/window_thread.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "core/system.h"

namespace drawkit {

class Pause {
  public:
    using Sleep = std::function<void(std::chrono::steady_clock::time_point)>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    // The system's sleep, yield and steady clock, unless given others.
    Pause() = default;
    Pause(Sleep sleep, std::function<void()> yield, Now now = std::chrono::steady_clock::now)
        : sleep_(std::move(sleep)), yield_(std::move(yield)), now_(std::move(now)) {}

    void operator()(int milliseconds);
    // How early the next pause of that length stops sleeping, in nanoseconds.
    std::int64_t earlyNs(int milliseconds) const;
    // Takes in one overshoot of the system's sleep; a single long one (the process stopped or
    // preempted) counts as at most kMaxSampleNs, and later short ones bring the estimate back.
    void learn(std::int64_t overshootNs);

    static constexpr std::int64_t kMaxSampleNs = 2000000;

  private:
    std::int64_t overshootNs_ = 200000;  // a running average of the sleep's overshoot
    Sleep sleep_ = sleepUntil;
    std::function<void()> yield_ = [] { std::this_thread::yield(); };
    Now now_ = std::chrono::steady_clock::now;
};

}  // namespace drawkit
