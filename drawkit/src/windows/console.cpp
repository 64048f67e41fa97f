#include "windows/console.h"

#include "core/console.h"

namespace drawkit {
namespace {

bool isConsole(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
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
    if (window_) ShowWindow(window_, SW_HIDE);
    SetConsoleOutputCP(1251);
    SetConsoleTitleW(title.c_str());
    if (HANDLE screen = out_ ? out_ : GetStdHandle(STD_OUTPUT_HANDLE); isConsole(screen)) {
        const SMALL_RECT view{0, 0, kConsoleColumns - 1, kConsoleRows - 1};
        SetConsoleWindowInfo(screen, TRUE, &view);
        SetConsoleScreenBufferSize(screen, COORD{SHORT(kConsoleColumns), SHORT(kConsoleRows)});
    }
}

void KitConsole::mirror(const char* bytes, std::size_t size) {
    if (!out_) return;
    DWORD written = 0;
    WriteConsoleA(out_, bytes, DWORD(size), &written, nullptr);
}

bool KitConsole::toggle() {
    if (!window_) return false;
    shown_ = !shown_;
    ShowWindow(window_, shown_ ? SW_SHOWNOACTIVATE : SW_HIDE);
    return shown_;
}

}  // namespace drawkit
