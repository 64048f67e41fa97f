// The Win32 backend: the real window on Windows. The window thread owns the window and its
// message loop: it repaints the canvas with the console over it whenever either changed, and
// asks before the window closes. The programs read keys with Windows' own GetAsyncKeyState.
//
// The kit also keeps a console window of its own, hidden, that mirrors what the program prints;
// "Show Console" in the window's system menu shows and hides it.
#include "windows/gdi.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/capture.h"
#include "drawkit/version.h"
#include "core/gate.h"
#include "core/kit.h"
#include "core/pace.h"
#include "core/parking.h"
#include "core/pause.h"
#include "core/picture.h"
#include "core/present.h"
#include "core/stats.h"
#include "windows/text.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kQuestion[] = L"Функция main() не завершена. Программа все еще работает. Прервать?    ";
constexpr wchar_t kAboutTitle[] = L"About Library";
constexpr wchar_t kAbout[] = L"\n\nOne drawing window with a persistent canvas, a console over the picture, "
                             L"polled keys and a confirmed close, for console programs.";
constexpr wchar_t kClassName[] = L"drawkit";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// System menu commands: below 0xF000 and multiples of 16, as the system's own are.
constexpr UINT kShowConsole = 0x0010, kAboutLibrary = 0x0020;
std::int64_t nanoseconds(Clock::time_point t) { return Pace::nanoseconds(t); }

std::wstring programPath() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(n);
    return n ? path : L"drawkit";
}

bool isConsole(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// Per-monitor DPI awareness where the system has it, so that the window is drawn in screen
// pixels and never stretched by the system.
void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();  // -4: per monitor, v2
}

UINT dpiOf(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    const auto getDpi = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) return getDpi(window);
    HDC dc = GetDC(window);
    const int dpi = gdi::GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return UINT(dpi);
}

class Window {
  public:
    bool open(int width, int height, bool centred);
    // Hands over what the program wrote to stdout, then ends the process at once.
    [[noreturn]] void endProcess(int code) {
        capture_.finish();
        std::fflush(stderr);
        std::_Exit(code);
    }
    // At exit: keeps the window thread out of the system's libraries while the process ends.
    // Waits a second at most for it.
    void park();
    // On the program thread: what it printed goes to the console now.
    void nudgeStdout() { capture_.nudge(); }
    LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);

    CloseGate gate;
    Pause pause;
    Stats stats;

  private:
    void run(bool centred);
    void loop();
    void dispatchMessages();
    void repaint(bool cursor);
    void present(HDC dc, int first, int last);
    void confirmClose();
    void fit();
    void makeConsole();
    void toggleConsole();
    void mirror(const char* bytes, std::size_t size);

    bool attempted_ = false;
    std::thread thread_;
    std::promise<std::string> started_;  // empty when the window exists
    std::promise<bool> go_;              // false: the canvas could not be made
    std::wstring title_;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;  // the window's own device context
    HANDLE wakeEvent_ = nullptr;
    Parking parking_;
    bool centred_ = true;
    bool closeAsked_ = false, asking_ = false;
    std::atomic<bool> aboutOpen_{false};
    Picture picture_;
    int width_ = 0, height_ = 0;            // of the canvas
    int shownWidth_ = 0, shownHeight_ = 0;  // of the picture in the window
    std::vector<std::uint32_t> frame_;      // the picture as shown: canvas and console
    StdoutCapture capture_;
    // The kit's console window, and where the mirror of stdout goes (null: nowhere).
    HWND console_ = nullptr;
    HANDLE consoleOut_ = nullptr;
    bool consoleShown_ = false;
};

Window& window() {
    static Window* const instance = new Window;  // never destroyed, as the kit
    return *instance;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    return window().handle(hwnd, message, w, l);
}

// A console of the kit's own, 80 x 25, CP1251, hidden. A program started from a console of its
// own (from the desktop) keeps that one, which stdout already reaches; one that shares its
// parent's console (started from a command prompt) leaves it alone and has none to show. Wine
// gives a program started from a shell an inherited console without a window: AllocConsole
// works only after FreeConsole, and the standard handles are kept as they were.
void Window::makeConsole() {
    HWND own = GetConsoleWindow();
    DWORD processes[2];
    if (own && GetConsoleProcessList(processes, 2) == 1) {
        console_ = own;
    } else if (isConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
        return;
    } else {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE),
                     err = GetStdHandle(STD_ERROR_HANDLE);
        FreeConsole();
        const bool made = AllocConsole();
        SetStdHandle(STD_INPUT_HANDLE, in);
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, err);
        if (!made) return;
        console_ = GetConsoleWindow();
        consoleOut_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (consoleOut_ == INVALID_HANDLE_VALUE) consoleOut_ = nullptr;
    }
    if (console_) ShowWindow(console_, SW_HIDE);
    SetConsoleOutputCP(1251);
    SetConsoleTitleW(title_.c_str());
    if (HANDLE screen = consoleOut_ ? consoleOut_ : GetStdHandle(STD_OUTPUT_HANDLE); isConsole(screen)) {
        const SMALL_RECT view{0, 0, kConsoleColumns - 1, kConsoleRows - 1};
        SetConsoleWindowInfo(screen, TRUE, &view);
        SetConsoleScreenBufferSize(screen, COORD{SHORT(kConsoleColumns), SHORT(kConsoleRows)});
    }
}

void Window::mirror(const char* bytes, std::size_t size) {
    if (!consoleOut_) return;
    DWORD written = 0;
    WriteConsoleA(consoleOut_, bytes, DWORD(size), &written, nullptr);
}

void Window::toggleConsole() {
    if (!console_) return;
    consoleShown_ = !consoleShown_;
    ShowWindow(console_, consoleShown_ ? SW_SHOWNOACTIVATE : SW_HIDE);
    CheckMenuItem(GetSystemMenu(window_, FALSE), kShowConsole, MF_BYCOMMAND | (consoleShown_ ? MF_CHECKED : MF_UNCHECKED));
}

bool Window::open(int width, int height, bool centred) {
    if (attempted_) {
        report("the drawing window can be opened only once");
        return false;
    }
    attempted_ = true;
    width_ = width;
    height_ = height;
    title_ = programPath();
    becomeDpiAware();
    timeBeginPeriod(1);  // the system's tick is 15.6 ms: too coarse for 10 ms pauses and repaint gaps
    thread_ = std::thread([=] { run(centred); });
    static const bool parks = std::atexit([] { window().park(); }) == 0;
    (void)parks;
    // The font and canvas are made while the window is.
    std::string surfaceError;
    const bool surfaces = kit().makeSurfaces(width, height, surfaceError);
    const std::string windowError = started_.get_future().get();
    if (!windowError.empty() || !surfaces) {
        report(windowError.empty() ? surfaceError : windowError);
        kit().handoff.install(nullptr);
        go_.set_value(false);
        thread_.join();
        return false;
    }
    makeConsole();
    std::string captureError;
    const bool captured = capture_.start(
        [this](const char* bytes, std::size_t size) {
            kit().writeConsole(bytes, size);
            mirror(bytes, size);
        },
        StdoutCapture::Echo::original, captureError);
    if (!captured) std::fprintf(stderr, "drawkit: %s; the window shows no console text\n", captureError.c_str());
    go_.set_value(true);
    return true;
}

void Window::park() {
    if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
    parking_.ask([this] { SetEvent(wakeEvent_); });
}

void Window::run(bool centred) {
    centred_ = centred;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_OWNDC;  // one device context for the window's life: no GetDC for each repaint
    type.lpfnWndProc = windowProc;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    type.lpszClassName = kClassName;
    wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wakeEvent_ || !RegisterClassExW(&type)) {
        started_.set_value("cannot register the drawing window's class (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    RECT outer{0, 0, width_, height_};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    window_ = CreateWindowExW(0, kClassName, title_.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!window_) {
        started_.set_value("cannot make the drawing window (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    HMENU menu = GetSystemMenu(window_, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kShowConsole, L"Show Console");
    AppendMenuW(menu, MF_STRING, kAboutLibrary, L"About Library...");
    kit().handoff.setWake([this] { SetEvent(wakeEvent_); });
    started_.set_value(std::string());
    if (!go_.get_future().get()) {
        const HWND made = window_;
        window_ = nullptr;  // its WM_DESTROY is expected
        DestroyWindow(made);
        return;
    }
    if (!console_) EnableMenuItem(menu, kShowConsole, MF_BYCOMMAND | MF_GRAYED);
    fit();
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    loop();
}

// Sizes the window for the canvas at the factor the screen's work area (and DRAWKIT_SCALE)
// allows with the window's frame, and centres it there.
void Window::fit() {
    std::string scaleError;
    const double user = userScale(std::getenv("DRAWKIT_SCALE"), scaleError);
    if (!scaleError.empty()) std::fprintf(stderr, "drawkit: %s\n", scaleError.c_str());
    RECT outer{0, 0, 100, 100};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    const Frame frame{-outer.left, -outer.top, outer.right - 100, outer.bottom - 100};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT work{};
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
        work = monitor.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const ScreenArea usable{work.left, work.top, work.right - work.left, work.bottom - work.top};
    const double scale = user ? user : fitScale(width_, height_, frame, usable, denseScale(dpiOf(window_), nullptr));
    shownWidth_ = presentedSize(width_, scale);
    shownHeight_ = presentedSize(height_, scale);
    const ScreenArea at = centredIn(usable, shownWidth_, shownHeight_, frame);
    SetWindowPos(window_, nullptr, at.x - frame.left, at.y - frame.top, shownWidth_ + frame.left + frame.right,
                 shownHeight_ + frame.top + frame.bottom, SWP_NOZORDER | SWP_NOACTIVATE | (centred_ ? 0 : SWP_NOMOVE));
    frame_.assign(std::size_t(shownWidth_) * shownHeight_, 0);
    picture_.resize(kit(), shownWidth_, shownHeight_);
}

LRESULT Window::handle(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE: closeAsked_ = true; return 0;  // asked in the loop, not here
        case WM_ERASEBKGND: return 1;  // every pixel is painted
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            present(dc, std::max<int>(paint.rcPaint.top, 0), std::min<int>(paint.rcPaint.bottom, shownHeight_));
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == kShowConsole) {
                toggleConsole();
                return 0;
            }
            if ((w & 0xFFF0) == kAboutLibrary) {
                // On a thread of its own, so that the window goes on showing the program.
                if (!aboutOpen_.exchange(true))
                    std::thread([this] {
                        const std::wstring about = L"drawkit " + utf16FromUtf8(DRAWKIT_VERSION) + kAbout;
                        MessageBoxW(window_, about.c_str(), kAboutTitle, MB_OK | MB_ICONINFORMATION);
                        aboutOpen_ = false;
                    }).detach();
                return 0;
            }
            break;
        case WM_DPICHANGED:
            if (hwnd == window_) fit();
            return 0;
        case WM_DESTROY:
            if (hwnd == window_) {
                std::fprintf(stderr, "drawkit: the drawing window was destroyed\n");
                endProcess(1);
            }
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

void Window::present(HDC dc, int first, int last) {
    if (first >= last || frame_.empty()) return;
    const BITMAPINFO info = topDownInfo(shownWidth_, last - first);
    gdi::StretchDIBits(dc, 0, first, shownWidth_, last - first, 0, 0, shownWidth_, last - first,
                       frame_.data() + std::size_t(first) * shownWidth_, &info, DIB_RGB_COLORS, SRCCOPY);
}

void Window::dispatchMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Window::loop() {
    Pace pace(kit(), stats);
    for (;;) {
        // Waits for a message, a wake-up, the end of a repaint gap or the next blink phase.
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(pace.beginWait());
        MsgWaitForMultipleObjectsEx(1, &wakeEvent_, DWORD(std::max<std::int64_t>(timeout.count(), 0)), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        kit().handoff.endWait();
        parking_.parkIfAsked();
        dispatchMessages();
        if (closeAsked_) confirmClose();

        bool cursor = false;
        if (pace.due(picture_, cursor)) repaint(cursor);
    }
}

// The shown picture keeps the last frame, so a repaint redraws only the rows where the canvas,
// the console text or the cursor mark changed, and hands only those to the window.
void Window::repaint(bool cursor) {
    const auto began = Clock::now();
    Kit& k = kit();
    const std::int64_t changed = k.handoff.beginRepaint();  // this repaint shows that change
    const Handoff::Rows rows = picture_.compose(k, cursor, frame_.data(), shownWidth_);
    if (rows.first < rows.last) {
        if (!dc_) dc_ = GetDC(window_);
        present(dc_, rows.first, rows.last);
        gdi::GdiFlush();
    }
    stats.record(nanoseconds(began), nanoseconds(Clock::now()), changed);
}

// The question, in the system's message box, while the program thread waits at its next kit
// call. The box runs its own message loop, which keeps the window painted (WM_PAINT shows the
// last frame).
void Window::confirmClose() {
    closeAsked_ = false;
    if (asking_) return;
    asking_ = true;
    gate.hold();
    const int choice = MessageBoxW(window_, kQuestion, title_.c_str(), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1);
    if (choice == IDOK) endProcess(0);
    if (choice == 0) {
        // The user asked to close, and cannot be asked to confirm: the run ends, unconfirmed.
        std::fprintf(stderr, "drawkit: cannot ask to confirm the close (error %lu)\n", GetLastError());
        endProcess(1);
    }
    closeAsked_ = false;
    asking_ = false;
    picture_.invalidate();
    gate.release();
    SetForegroundWindow(window_);
}

// A kit failure: the reasons and the message in a box, answered by OK.
void showFailure(const char* message) {
    const std::wstring text = utf16FromUtf8(reported() + message);
    MessageBoxW(nullptr, text.c_str(), programPath().c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

namespace backend {

bool open(int width, int height, bool centred) { return window().open(width, height, centred); }

void enter(const Call& call) {
    window().gate.pass();
    window().nudgeStdout();
    if (call.op == Op::sleep) window().stats.pauseBegins(nanoseconds(Clock::now()));
}

void sleep(int milliseconds) {
    Window& w = window();
    const auto began = Clock::now();
    w.pause(milliseconds);
    w.stats.paused(milliseconds, nanoseconds(Clock::now()) - nanoseconds(began));
}

void idle(int milliseconds) { Sleep(DWORD(milliseconds)); }

std::uint16_t key(int vk) { return kit().keys.query(vk); }

void fail(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    showFailure(message);
    window().endProcess(1);
}

}  // namespace backend
}  // namespace drawkit
