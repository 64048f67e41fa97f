#include "windows/console.h"

#include <cstdlib>

#include "core/console.h"

namespace drawkit {
namespace {

bool isConsole(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

KitConsole* handling = nullptr;  // the console whose control events ctrlEvent answers

// On a thread the system starts for the event. Ctrl+C, Ctrl+Break and closing a console the
// program shares with the one that started it end it as they end any console program, through
// exit() so that the atexit handlers hand stdout's text on. The kit's own console only mirrors
// stdout: its keys are ignored, and its close, which cannot be refused, is answered by leaving
// it (FreeConsole), so that the process goes on without one.
BOOL WINAPI ctrlEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (KitConsole* console = handling; console && console->exists()) {
        if (event == CTRL_CLOSE_EVENT) console->leave();
        return TRUE;
    }
    std::exit(int(STATUS_CONTROL_C_EXIT));
}

}  // namespace

// A program started from a console of its own (from the desktop) keeps that one, which stdout
// already reaches; one that shares its parent's console (started from a command prompt) leaves it
// alone and has none to show. Wine gives a program started from a shell an inherited console
// without a window: AllocConsole works only after FreeConsole, and the standard handles are kept
// as they were.
void KitConsole::make(const std::wstring& title) {
    HWND own = GetConsoleWindow();
    DWORD processes[2];
    if (own && GetConsoleProcessList(processes, 2) == 1) {
        window_ = own;
    } else if (isConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
        SetConsoleCtrlHandler(ctrlEvent, TRUE);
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
        window_ = GetConsoleWindow();
        out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
        if (out_ == INVALID_HANDLE_VALUE) out_ = nullptr;
    }
    if (window_) {
        ShowWindow(window_, SW_HIDE);
    }
    handling = this;
    SetConsoleCtrlHandler(ctrlEvent, TRUE);
    SetConsoleOutputCP(1251);
    SetConsoleTitleW(title.c_str());
    if (HANDLE screen = out_ ? out_ : GetStdHandle(STD_OUTPUT_HANDLE); isConsole(screen)) {
        const SMALL_RECT view{0, 0, kConsoleColumns - 1, kConsoleRows - 1};
        SetConsoleWindowInfo(screen, TRUE, &view);
        SetConsoleScreenBufferSize(screen, COORD{SHORT(kConsoleColumns), SHORT(kConsoleRows)});
    }
}

void KitConsole::leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = nullptr;
    shown_ = false;
    if (out_) CloseHandle(out_);
    out_ = nullptr;
    FreeConsole();
}

void KitConsole::mirror(const char* bytes, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!out_) return;
    DWORD written = 0;
    WriteConsoleA(out_, bytes, DWORD(size), &written, nullptr);
}

bool KitConsole::toggle() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!window_) return false;
    shown_ = !shown_;
    ShowWindow(window_, shown_ ? SW_SHOWNOACTIVATE : SW_HIDE);
    return shown_;
}

}  // namespace drawkit
