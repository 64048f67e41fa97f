// What StdoutCapture's systems share: the capture that finishes at exit, the start of the finish
// rounds, the reader's side of a round and finish()'s wait for it while the echo makes progress,
// and the steps of stop() every system takes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/capture.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

// The capture that finishes at exit, and the process it runs in: a forked child inherits the
// pointer and the atexit handler, but not the reader.
std::mutex runningMutex;
StdoutCapture* running = nullptr;
std::atomic<pid_t> runningOwner{0};

}  // namespace

void StdoutCapture::finishRunning() {
    // A forked child must not wait for the mutex, which a thread of its parent may have held.
    if (runningOwner.load() != processId()) return;
    std::lock_guard<std::mutex> lock(runningMutex);
    if (running && running->finish() && running->echoFd_ >= 0) running->handBackAtExit();
}

void StdoutCapture::becomeRunning() {
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(finishRunning); });
    std::lock_guard<std::mutex> lock(runningMutex);
    running = this;
    runningOwner = processId();
}

void StdoutCapture::leaveRunning() {
    std::lock_guard<std::mutex> lock(runningMutex);
    if (running == this) running = nullptr;
}

void StdoutCapture::beginRounds() {
    std::lock_guard<std::mutex> lock(mutex_);
    requested_ = handled_ = seen_ = 0;
    roundOpen_ = false;
    progressNs_ = 0;
    echoing_ = echoFd_ >= 0;
    reading_ = true;
}

void StdoutCapture::stampProgress() {
    progressNs_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

void StdoutCapture::noteRound(std::uint64_t asked, std::size_t inPipe) {
    if (asked == seen_) return;
    seen_ = asked;
    owed_ = inPipe;
    roundOpen_ = true;
    if (owed_ == 0) completeRound();
}

void StdoutCapture::handedOver(std::size_t size) {
    if (roundOpen_ && (owed_ -= std::min(owed_, size)) == 0) completeRound();
}

void StdoutCapture::completeRound() {
    roundOpen_ = false;
    echoing_ = false;  // finish() echoes what was written before it, and no more
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handled_ = seen_;
    }
    roundDone_.notify_all();
}

void StdoutCapture::endReading() {
    // Notified under the lock: once stop() sees the end, this thread touches the capture no more.
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = false;
    roundDone_.notify_all();
}

bool StdoutCapture::awaitRound(std::unique_lock<std::mutex>& lock, std::uint64_t round,
                               std::chrono::steady_clock::time_point begin) {
    while (reading_ && handled_ < round) {
        const Clock::time_point moved{
            std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(progressNs_.load()))};
        const Clock::time_point deadline = std::min(std::max(begin, moved) + kStillLimit, begin + kFinishLimit);
        if (Clock::now() >= deadline) return false;
        roundDone_.wait_until(lock, deadline);
    }
    return true;
}

bool StdoutCapture::beginStop() {
    if (saved_ < 0) return false;
    leaveRunning();
    std::fflush(stdout);
    finish();
    return true;
}

void StdoutCapture::joinReader() {
    if (reader_.joinable()) reader_.join();
    std::unique_lock<std::mutex> lock(mutex_);
    roundDone_.wait(lock, [this] { return !reading_; });  // a reader detached at exit
}

}  // namespace drawkit
