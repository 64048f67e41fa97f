// The Win32 window platform: the drawing window, its message loop, its picture through GDI, the
// close question in the system's message box, and the system menu's "Show Console" and "About
// Library...". Only Win32 calls; the window thread that makes them is the core's
// (core/window_thread.h). The program's key queries read the system's keyboard state, mouse
// buttons included, less the keys of the kit's boxes and menus (win32/win32_keys.h).
//
// What it cannot do: keep keys to its own window. GetAsyncKeyState is the system's keyboard,
// whichever window has the focus, and programs poll it rather than take key messages, so a key
// held over another window counts for the program too (driftpad draws while Ctrl is held in
// another window). The pressed-since bit is one per process (under Wine one query clears it for
// every thread), so the kit cannot give its own boxes and the program a bit each; it masks the
// boxes' keys instead.
#include "windows/gdi.h"  // <windows.h> first

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform.h"
#include "win32/win32_keys.h"
#include "win32/win32_screen.h"
#include "win32/win32_menu.h"
#include "win32/win32_sound.h"
#include "windows/text.h"

namespace drawkit {
namespace {

constexpr wchar_t kClassName[] = L"drawkit";

class Win32Platform final : public Platform {
  public:
    std::string programPath() override {
        std::wstring path(32768, L'\0');
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        return n ? utf8FromUtf16(path.substr(0, n)) : std::string("drawkit");
    }

    std::string start(int width, int height, bool centred, const std::string& title, WindowEvents& events) override;
    void abandon() override {
        const HWND made = window_;
        window_ = nullptr;  // its WM_DESTROY is expected
        DestroyWindow(made);
        timeEndPeriod(1);
    }
    Screen screen() override { return screenOf(window_); }
    void resize(int width, int height, const ScreenArea* at) override {
        const Frame frame = frameOf();
        SetWindowPos(window_, nullptr, at ? at->x - frame.left : 0, at ? at->y - frame.top : 0,
                     width + frame.left + frame.right, height + frame.top + frame.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | (at ? 0 : SWP_NOMOVE));
    }
    void show() override {
        ShowWindow(window_, SW_SHOWNORMAL);
        SetForegroundWindow(window_);
    }

    void wait(std::chrono::steady_clock::duration timeout) override;
    void wake() override { SetEvent(wakeEvent_); }
    // WM_PAINT shows the core's picture again.
    void present(const Pixels& picture, int first, int last) override {
        if (first >= last) return;
        if (!dc_) dc_ = GetDC(window_);
        blit(dc_, picture, first, last);
        gdi::GdiFlush();
    }
    Answer ask(const Question& question, std::string& error) override;
    void cancelAsk() override;
    std::uint16_t keyState(int vk, KeyTable&) override { return keys_.query(vk); }
    void showFailure(const Question& failure) override {
        MessageBoxW(nullptr, utf16FromUtf8(failure.text).c_str(), utf16FromUtf8(failure.title).c_str(),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    bool playSound(const Sound* sound, std::string& error) override { return sound_.play(sound, error); }
    void stdoutBegins() override { menu_.makeConsole(utf16FromUtf8(title_), *events_); }
    void stdoutText(const char* bytes, std::size_t size) override { menu_.console().mirror(bytes, size); }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);

  private:
    LRESULT handle(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    static void blit(HDC dc, const Pixels& picture, int first, int last);
    static LRESULT CALLBACK boxMade(int code, WPARAM w, LPARAM l);

    WindowEvents* events_ = nullptr;
    std::string title_;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;  // the window's own device context
    HANDLE wakeEvent_ = nullptr;
    bool tracking_ = false;  // WM_MOUSELEAVE is asked for
    KeyMask keys_;
    SystemMenu menu_;
    Win32Sound sound_;
    // The close question's box while it is open, and the core's flag that ends it unanswered;
    // cancelAsk() comes from another thread.
    std::mutex boxLock_;
    HWND box_ = nullptr;
    const std::atomic<bool>* cancelled_ = nullptr;
    static Win32Platform* asking_;  // for boxMade(), during ask()
};

Win32Platform* Win32Platform::asking_ = nullptr;

std::string Win32Platform::start(int width, int height, bool, const std::string& title, WindowEvents& events) {
    events_ = &events;
    title_ = title;
    becomeDpiAware();
    timeBeginPeriod(1);  // the system's tick is 15.6 ms: too coarse for 10 ms pauses and repaint gaps
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_OWNDC;  // one device context for the window's life: no GetDC for each repaint
    type.lpfnWndProc = windowProc;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The program's own icon, its first icon resource, where it has one; else the system's.
    type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!type.hIcon) type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    type.lpszClassName = kClassName;
    wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wakeEvent_ || !RegisterClassExW(&type)) {
        const std::string error = "cannot register the drawing window's class (error " + std::to_string(GetLastError()) + ")";
        timeEndPeriod(1);
        return error;
    }
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    window_ = CreateWindowExW(0, kClassName, utf16FromUtf8(title).c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (!window_) {
        const std::string error = "cannot make the drawing window (error " + std::to_string(GetLastError()) + ")";
        timeEndPeriod(1);
        return error;
    }
    menu_.add(window_, keys_);
    return {};
}

void Win32Platform::wait(std::chrono::steady_clock::duration timeout) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    MsgWaitForMultipleObjectsEx(1, &wakeEvent_, DWORD(ms > 0 ? ms : 0), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK Win32Platform::windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams));
    auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!platform) return DefWindowProcW(hwnd, message, w, l);
    const LRESULT result = platform->handle(hwnd, message, w, l);
    // Inside ask() the box's own loop hands the drawing window its messages: after each, the core
    // repaints the window if its picture is stale (a change of density refits it, say).
    if (asking_ == platform && hwnd == platform->window_) platform->events_->idle();
    return result;
}

LRESULT Win32Platform::handle(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE: events_->closeAsked(); return 0;  // asked in the loop, not here
        case WM_ERASEBKGND: return 1;  // every pixel is painted
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            const Pixels shown = events_->shown();
            blit(dc, shown, std::max<int>(paint.rcPaint.top, 0), std::min<int>(paint.rcPaint.bottom, shown.height));
            EndPaint(hwnd, &paint);
            return 0;
        }
        // The pointer, in client pixels; WM_MOUSELEAVE comes once after each TrackMouseEvent.
        case WM_MOUSEMOVE:
            if (!tracking_) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            events_->pointer(GET_X_LPARAM(l), GET_Y_LPARAM(l), true);
            return 0;
        case WM_MOUSELEAVE:
            tracking_ = false;
            events_->pointer(0, 0, false);
            return 0;
        // The program reads keys from the system's own state; F12 also goes to the core, which
        // saves the window's picture on it.
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (w != VK_F12) break;
            events_->key(VK_F12, message == WM_KEYDOWN);
            return 0;
        // Typed text as UTF-16 units, Enter, Backspace, Tab and Escape included; the halves of a
        // surrogate pair stand for characters CP1251 has not, and the core drops them.
        case WM_CHAR: events_->typed(char32_t(w & 0xFFFF)); return 0;
        case WM_MOUSEWHEEL: events_->wheel(GET_WHEEL_DELTA_WPARAM(w) / double(WHEEL_DELTA)); return 0;
        case WM_SYSCOMMAND:
            if (menu_.command(w)) return 0;
            break;
        // The system menu and a move of the window run loops of their own, which take the keys.
        case WM_ENTERMENULOOP: keys_.opens(KeyMask::menu); break;
        case WM_EXITMENULOOP: keys_.closes(KeyMask::menu); break;
        case WM_ENTERSIZEMOVE: keys_.opens(KeyMask::move); break;
        case WM_EXITSIZEMOVE: keys_.closes(KeyMask::move); break;
        case WM_DPICHANGED:
            if (hwnd == window_) events_->screenChanged();
            return 0;
        case WM_DESTROY:
            if (hwnd == window_) events_->lost("the drawing window was destroyed");
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

// No picture yet (none since the last resize): black.
void Win32Platform::blit(HDC dc, const Pixels& picture, int first, int last) {
    if (first >= last) return;
    if (!picture.data) {
        const RECT band{0, first, picture.width, last};
        FillRect(dc, &band, static_cast<HBRUSH>(gdi::GetStockObject(BLACK_BRUSH)));
        return;
    }
    const BITMAPINFO info = topDownInfo(picture.stride, last - first);
    gdi::StretchDIBits(dc, 0, first, picture.width, last - first, 0, 0, picture.width, last - first,
                       picture.data + std::size_t(first) * picture.stride, &info, DIB_RGB_COLORS, SRCCOPY);
}

// The message box's own window, as the system makes it on this thread during ask(): the first
// top-level window of the dialog class. Kept for cancelAsk(), and closed at once if that came first.
LRESULT CALLBACK Win32Platform::boxMade(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) {
        const auto* made = reinterpret_cast<const CBT_CREATEWNDW*>(l);
        Win32Platform* platform = asking_;
        wchar_t type[16] = {};
        if (platform && !(made->lpcs->style & WS_CHILD) && GetClassNameW(reinterpret_cast<HWND>(w), type, 16) &&
            std::wstring(type) == L"#32770") {
            std::lock_guard<std::mutex> lock(platform->boxLock_);
            if (!platform->box_) {
                platform->box_ = reinterpret_cast<HWND>(w);
                if (platform->cancelled_ && *platform->cancelled_) PostMessageW(platform->box_, WM_COMMAND, IDCANCEL, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, w, l);
}

// The system's message box runs its own message loop, which keeps the window painted (WM_PAINT
// shows the last frame, and the core repaints what went stale after each message). The keys that answer it stay its own. A hook on this thread's window
// creation finds the box, which cancelAsk() answers with Cancel from any thread (the posted
// command reaches the box's own loop); cancelled_ then tells that Cancel from the user's.
Answer Win32Platform::ask(const Question& question, std::string& error) {
    {
        std::lock_guard<std::mutex> lock(boxLock_);
        box_ = nullptr;
        cancelled_ = question.cancelled;
    }
    asking_ = this;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, boxMade, nullptr, GetCurrentThreadId());
    keys_.opens(KeyMask::question);
    const int choice = MessageBoxW(window_, utf16FromUtf8(question.text).c_str(), utf16FromUtf8(question.title).c_str(),
                                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1);
    const DWORD failure = choice ? 0 : GetLastError();
    if (hook) UnhookWindowsHookEx(hook);
    asking_ = nullptr;
    keys_.closes(KeyMask::question);
    {
        std::lock_guard<std::mutex> lock(boxLock_);
        box_ = nullptr;
        if (cancelled_ && *cancelled_) return Answer::cancelled;
    }
    if (choice == IDOK) return Answer::ok;
    if (choice == 0) {
        error = "error " + std::to_string(failure);
        return Answer::failed;
    }
    SetForegroundWindow(window_);
    return Answer::cancel;
}

void Win32Platform::cancelAsk() {
    std::lock_guard<std::mutex> lock(boxLock_);
    if (box_) PostMessageW(box_, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace drawkit
