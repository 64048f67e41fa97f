// The program thread's pause where the window has a thread of its own, on the steady clock. The
// system's sleep overshoots by a tenth of a millisecond or more, which alone would cost a 10 ms
// frame loop a few per cent of its rate, so the pause sleeps to just before its deadline and
// yields the core through the rest. How early it wakes follows the overshoot it has seen, and the
// yielding part is bounded: at most a fifth of the pause, at most 1 ms, so that a loop of short
// pauses stays cheap. A platform without threads pauses in its own turns (core/window_thread.h).
#pragma once

#include <cstdint>

namespace drawkit {

class Pause {
  public:
    void operator()(int milliseconds);
    // How early the next pause of that length stops sleeping, in nanoseconds.
    std::int64_t earlyNs(int milliseconds) const;
    // Takes in one overshoot of the system's sleep; a single long one (the process stopped or
    // preempted) counts as at most kMaxSampleNs, and later short ones bring the estimate back.
    void learn(std::int64_t overshootNs);

    static constexpr std::int64_t kMaxSampleNs = 2000000;

  private:
    std::int64_t overshootNs_ = 200000;  // a running average of the sleep's overshoot
};

}  // namespace drawkit
