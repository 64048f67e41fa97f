// bare_blit: the cost of a bare BitBlt of a W x H picture into a window on Windows, the yardstick
// of the Win32 kit's repaint. Prints one duration in nanoseconds per line.
//     bare_blit WIDTH HEIGHT COUNT
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Times only the copy from a 32-bit memory bitmap to a visible window of the same client size.
// Each round empties the message queue, fills the bitmap outside the timed span, then clocks the
// blit and its flush together, prints the result and pauses. A wrong argument count exits with 2,
// a missing window or bitmap with 1.
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), count = std::atoi(argv[3]);
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"bare_blit";
    RegisterClassW(&type);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT outer{0, 0, width, height};
    // Grows the client rectangle by the frame, so left and top turn negative and the window size
    // must be taken as differences.
    AdjustWindowRect(&outer, style, FALSE);
    HWND window = CreateWindowW(L"bare_blit", L"bare_blit", style | WS_VISIBLE, 0, 0, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, type.hInstance, nullptr);
    BITMAPINFO info{};
    // The negative height stores rows top-down; 32-bit rows need no padding, so the pixels fill
    // exactly width * height * 4 bytes.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC memory = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!window || !bitmap) {
        std::fprintf(stderr, "bare_blit: cannot make the window or its bitmap (error %lu)\n", GetLastError());
        return 1;
    }
    // A new memory DC holds only a 1 x 1 bitmap, so the blit needs this one selected first.
    SelectObject(memory, bitmap);
    HDC screen = GetDC(window);
    for (int i = 0; i < count; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        std::memset(pixels, i & 0xFF, std::size_t(width) * height * 4);
        const auto began = std::chrono::steady_clock::now();
        BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // GDI may batch calls, so without the flush the clock could stop before the copy ran.
        GdiFlush();
        const auto took = std::chrono::steady_clock::now() - began;
        std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
        Sleep(10);
    }
    return 0;
}
