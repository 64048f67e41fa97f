// The system's sleep on Windows. The C++ library sleeps in whole milliseconds, cut down, and then
// spins through the rest; the system's own delay takes 100 ns units, so the sleep ends as close
// to when as the system's timer allows (under Wine: within about 0.1 ms).
#include "core/system.h"

#include "windows/gdi.h"

namespace drawkit {

void sleepUntil(std::chrono::steady_clock::time_point when) {
    using Delay = LONG(NTAPI*)(BOOLEAN, PLARGE_INTEGER);
    static const auto delay = reinterpret_cast<Delay>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
    const auto left = when - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    LARGE_INTEGER relative;
    relative.QuadPart = -std::chrono::duration_cast<std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>>(left).count();
    if (delay && relative.QuadPart < 0) {
        delay(FALSE, &relative);
        return;
    }
    Sleep(DWORD(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

}  // namespace drawkit
