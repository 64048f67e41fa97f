// The close gate: while the close confirmation is open, the program thread waits at its next
// kit call. Free when open, one atomic load per call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace drawkit {

class CloseGate {
  public:
    void hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.store(true);
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.store(false);
        }
        changed_.notify_all();
    }
    void pass() {
        if (!held_.load()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !held_.load(); });
    }

  private:
    std::atomic<bool> held_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace drawkit
