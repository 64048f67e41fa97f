// The window thread's stop at exit. The exiting thread asks; the window thread parks at its next
// safe point, between two passes of its loop or where a close question the exit cancelled
// returns, and stays there while the process ends around it, so that it is never inside the
// window system while the libraries that system uses end.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace drawkit {

class Parking {
  public:
    // On the exiting thread: asks, wakes the window thread with wake() (which also ends a question
    // it may be inside), and waits for it to park, a second at most: a window thread that cannot
    // reach its safe point does not hold the exit for longer.
    template <typename Wake>
    void ask(Wake wake) {
        asked_ = true;
        wake();
        std::unique_lock<std::mutex> lock(mutex_);
        parkedChanged_.wait_for(lock, std::chrono::seconds(1), [this] { return parked_; });
    }

    // On the window thread, between two passes of its loop: if asked, parks for good.
    void parkIfAsked() {
        if (!asked_.load()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            parked_ = true;
        }
        parkedChanged_.notify_all();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }

  private:
    std::atomic<bool> asked_{false};
    std::mutex mutex_;
    std::condition_variable parkedChanged_;
    bool parked_ = false;
};

}  // namespace drawkit
