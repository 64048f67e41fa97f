#include "core/pause.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include "drawkit/drawkit.h"  // <windows.h> without its min/max macros
#endif

namespace drawkit {
namespace {

// Sleeps until about when. On Windows the C++ library sleeps in whole milliseconds, cut down, and
// then spins through the rest; the system's own delay takes 100 ns units, so the sleep ends as
// close to when as the system's timer allows (under Wine: within about 0.1 ms).
void sleepUntil(std::chrono::steady_clock::time_point when) {
#ifdef _WIN32
    using Delay = LONG(NTAPI*)(BOOLEAN, PLARGE_INTEGER);
    static const auto delay = reinterpret_cast<Delay>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
    const auto left = when - std::chrono::steady_clock::now();
    if (delay && left > std::chrono::steady_clock::duration::zero()) {
        LARGE_INTEGER relative;
        relative.QuadPart = -std::chrono::duration_cast<std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>>(left).count();
        if (relative.QuadPart < 0) delay(FALSE, &relative);
        return;
    }
#endif
    std::this_thread::sleep_until(when);
}

}  // namespace

std::int64_t Pause::earlyNs(int milliseconds) const {
    const std::int64_t wanted = overshootNs_ * 3 / 2 + 50000;
    return std::clamp<std::int64_t>(wanted, 0, std::min<std::int64_t>(1000000, milliseconds * 200000LL));
}

void Pause::learn(std::int64_t overshootNs) {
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
