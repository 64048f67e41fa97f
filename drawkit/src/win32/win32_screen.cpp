/*
 * Reads a window's density, work area and frame through Win32 and packs them into a Screen; the
 * newer DPI calls are looked up at run time, with older ones as the fallback.
 */
#include "win32/win32_screen.h"

namespace drawkit {
namespace {

UINT dpiOf(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    // Found by name: a direct import would keep the program from loading where user32.dll lacks
    // the function.
    const auto getDpi = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) return getDpi(window);
    HDC dc = GetDC(window);
    const int dpi = gdi::GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return UINT(dpi);
}

}  // namespace

void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();  // -4: per monitor, v2
}

Frame frameOf() {
    RECT outer{0, 0, 100, 100};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    // Margins round a 100 x 100 client area: an outer rectangle of -3, -26, 103, 103 gives 3, 26,
    // 3, 3.
    return {-outer.left, -outer.top, outer.right - 100, outer.bottom - 100};
}

Screen screenOf(HWND window) {
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is set first.
    monitor.cbSize = sizeof monitor;
    RECT work{};
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        work = monitor.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Screen screen;
    screen.usable = {work.left, work.top, work.right - work.left, work.bottom - work.top};
    screen.frame = frameOf();
    screen.framed = true;
    screen.dense = denseScale(dpiOf(window), nullptr);
    return screen;
}

}  // namespace drawkit
