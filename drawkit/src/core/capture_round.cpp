// The parts of StdoutCapture's finish rounds that are the same on every platform: the reader's
// end of a round, and finish()'s wait for it while the echo makes progress.
#include <algorithm>

#include "core/capture.h"

namespace drawkit {

void StdoutCapture::completeRound() {
    roundOpen_ = false;
    echoing_ = false;  // finish() echoes what was written before it, and no more
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handled_ = seen_;
    }
    roundDone_.notify_all();
}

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
