// The part of StdoutCapture::finish() that is the same on every platform: the wait for the
// reader to hand a round's bytes over while the echo makes progress.
#include <algorithm>

#include "capture.h"

namespace drawkit {

bool StdoutCapture::awaitRound(std::unique_lock<std::mutex>& lock, std::uint64_t round,
                               std::chrono::steady_clock::time_point begin) {
    using Clock = std::chrono::steady_clock;
    while (reading_ && handled_ < round) {
        const Clock::time_point moved{
            std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(progressNs_.load()))};
        const Clock::time_point deadline = std::min(std::max(begin, moved) + kStillLimit, begin + kFinishLimit);
        if (Clock::now() >= deadline) return false;
        roundDone_.wait_until(lock, deadline);
    }
    return true;
}

}  // namespace drawkit
