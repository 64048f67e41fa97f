#include "win32/win32_console.h"

#include <cstdlib>
#include <cwchar>

#include "core/console.h"

namespace drawkit {
namespace {

bool isConsole(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

KitConsole* handling = nullptr;   // the console whose control events ctrlEvent answers
WindowEvents* exitTo = nullptr;  // who ends the process for a shared console's Ctrl+C

// On a thread the system starts for the event. Ctrl+C, Ctrl+Break and closing a console the
// program shares with the one that started it end it as they end any console program, through
// exit() so that the atexit handlers hand stdout's text on; the program thread calls it at its
// next kit call, while this thread waits (the process ends under it), and this thread only when
// the program makes no kit call for a while. The kit's own console
// only mirrors stdout: its keys are ignored, and its close, which cannot be refused, is
// answered by leaving it (FreeConsole), so that the process goes on without one.
BOOL WINAPI ctrlEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (KitConsole* console = handling; console && console->exists()) {
        if (event == CTRL_CLOSE_EVENT) console->leave();
        return TRUE;
    }
    if (exitTo) exitTo->exitAsked(int(STATUS_CONTROL_C_EXIT));
    std::exit(int(STATUS_CONTROL_C_EXIT));
}

// Whether the process is attached to a console it can write to. Wine gives a program started
// without a terminal a console that has no screen: it counts as none.
bool usableConsole() {
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return false;
    CloseHandle(screen);
    return true;
}

// Joins a new console that nobody sees: a console program (the command processor, waiting for
// input) is started on a new console whose window is hidden from the start, the process attaches
// to that console and ends the program. AllocConsole would show its window at once, before the
// drawing window. The standard handles stay as they were.
bool joinHiddenConsole() {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH - 16);
    if (length == 0 || length >= MAX_PATH - 16) return false;
    std::wcscat(path, L"\\cmd.exe");
    std::wstring line = L"\"" + std::wstring(path) + L"\" /d /q /k";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESHOWWINDOW;
    start.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION holder{};
    if (!CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &start,
                        &holder))
        return false;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE),
                 err = GetStdHandle(STD_ERROR_HANDLE);
    // The console exists once the holder runs; until then attaching fails.
    bool joined = false;
    for (int tries = 0; tries < 400 && !joined; ++tries) {
        joined = AttachConsole(holder.dwProcessId);
        if (!joined && WaitForSingleObject(holder.hProcess, 5) != WAIT_TIMEOUT) break;
    }
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    TerminateProcess(holder.hProcess, 0);
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
    return joined;
}

}  // namespace

// A program started from the desktop has a console of its own, made and shown for it: the kit
// takes it and hides it. A program in a console it shares or was given (a command prompt, a
// terminal under Wine) keeps it, and leaves it alone: Ctrl+C there ends the program as any
// console program. Only a program with no console the kit can write to gets a hidden one of the
// kit's, which mirrors stdout when stdout goes elsewhere.
void KitConsole::make(const std::wstring& title, WindowEvents& events) {
    exitTo = &events;
    HWND own = GetConsoleWindow();
    DWORD processes[2];
    if (own && IsWindowVisible(own) && GetConsoleProcessList(processes, 2) == 1) {
        window_ = own;
    } else if (usableConsole()) {
        SetConsoleCtrlHandler(ctrlEvent, TRUE);
        return;
    } else {
        FreeConsole();
        if (!joinHiddenConsole()) return;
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
