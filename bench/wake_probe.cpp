// wake_probe: where the kernel runs a thread woken while its waker stays busy. A repaint can
// overlap with the X server's copy only where the woken server runs on another core; this
// shows whether the machine allows that. Prints "SAME TOTAL MEDIAN_WAKE_US".
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

int main() {
    constexpr int kRounds = 200;
    std::mutex mutex;
    std::condition_variable wake;
    bool go = false, stop = false;
    std::atomic<int> wokenCpu{-1};
    std::atomic<Clock::rep> wokenAt{0};
    std::thread sleeper([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return go || stop; });
            if (stop) return;
            go = false;
            wokenAt = Clock::now().time_since_epoch().count();
            wokenCpu = sched_getcpu();
        }
    });
    int same = 0;
    std::vector<double> latencies;
    for (int i = 0; i < kRounds; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        wokenCpu = -1;
        const auto began = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            go = true;
        }
        wake.notify_one();
        const int cpu = sched_getcpu();
        while (Clock::now() - began < std::chrono::microseconds(300)) {  // the waker stays busy
        }
        while (wokenCpu.load() < 0) std::this_thread::yield();
        same += wokenCpu.load() == cpu;
        latencies.push_back(double(wokenAt.load() - began.time_since_epoch().count()) / 1e3);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_one();
    sleeper.join();
    std::nth_element(latencies.begin(), latencies.begin() + kRounds / 2, latencies.end());
    std::printf("%d %d %.1f\n", same, kRounds, latencies[kRounds / 2]);
    return 0;
}
