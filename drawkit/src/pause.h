// The program thread's pause, on the steady clock. The system's sleep overshoots by a tenth of
// a millisecond or more, which alone would cost a 10 ms frame loop a few per cent of its rate,
// so the pause sleeps to just before its deadline and yields the core through the rest. How
// early it wakes follows the overshoot it has seen.
#pragma once

#include <cstdint>

namespace drawkit {

class Pause {
  public:
    void operator()(int milliseconds);

  private:
    std::int64_t overshootNs_ = 200000;  // a running average of the sleep's overshoot
};

}  // namespace drawkit
