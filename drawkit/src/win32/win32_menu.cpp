/*
 * Adds two entries to the window's system menu and acts on them when command() is handed their
 * ids. add() comes first, since it stores the window and the key mask used later. The console
 * entry toggles at once; the About box runs on a detached thread, and aboutOpen_ keeps it to one
 * at a time.
 */
#include "win32/win32_menu.h"

#include <thread>

#include "drawkit/version.h"
#include "windows/text.h"

namespace drawkit {
namespace {

constexpr wchar_t kAboutTitle[] = L"About Library";
constexpr wchar_t kAbout[] = L"\n\nOne drawing window with a persistent canvas, a console over the picture, "
                             L"polled keys and a confirmed close, for console programs.";
// System menu commands: below 0xF000 and multiples of 16, as the system's own are.
constexpr UINT kShowConsole = 0x0010, kAboutLibrary = 0x0020;

}  // namespace

void SystemMenu::add(HWND window, KeyMask& keys) {
    window_ = window;
    keys_ = &keys;
    HMENU menu = GetSystemMenu(window_, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kShowConsole, L"Show Console");
    AppendMenuW(menu, MF_STRING, kAboutLibrary, L"About Library...");
}

void SystemMenu::makeConsole(const std::wstring& title, WindowEvents& events) {
    console_.make(title, events);
    if (!console_.exists()) EnableMenuItem(GetSystemMenu(window_, FALSE), kShowConsole, MF_BYCOMMAND | MF_GRAYED);
}

bool SystemMenu::command(WPARAM w) {
    // The system uses the low four bits itself: 0x0012 still matches 0x0010.
    if ((w & 0xFFF0) == kShowConsole) {
        const bool shown = console_.toggle();
        const HMENU menu = GetSystemMenu(window_, FALSE);
        CheckMenuItem(menu, kShowConsole, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
        // toggle() returns false for a console just hidden and for none at all; exists() tells the
        // two apart.
        if (!console_.exists()) EnableMenuItem(menu, kShowConsole, MF_BYCOMMAND | MF_GRAYED);  // it was closed
        return true;
    }
    if ((w & 0xFFF0) != kAboutLibrary) return false;
    // On a thread of its own, so that the window goes on showing the program.
    if (!aboutOpen_.exchange(true)) {
        keys_->opens(KeyMask::about);
        std::thread([this] {
            const std::wstring text = L"drawkit " + utf16FromUtf8(DRAWKIT_VERSION) + kAbout;
            MessageBoxW(window_, text.c_str(), kAboutTitle, MB_OK | MB_ICONINFORMATION);
            // Comes before aboutOpen_ is cleared: otherwise a new box could open in between and
            // lose its bit to this call.
            keys_->closes(KeyMask::about);
            aboutOpen_ = false;
        }).detach();
    }
    return true;
}

}  // namespace drawkit
