// kit_inspect: a program on the Win32 kit that tells the Wine tests what the kit made in its own
// process, where only it can look: its drawing window's system menu and its console.
//     kit_inspect report-file [ctrl-c]
// It opens the window, prints one line, and writes to report-file, as UTF-8 lines of
// tab-separated fields:
//     menu     flags  text   each entry of the system menu, in order; flags: a space-separated
//                            subset of "separator grayed checked", empty for none
//     console  window  processes    whether a console window exists (yes/no), and how many
//                            processes share the console
//     title    the console's title
//     codepage the console's output code page
//     buffer   columns  rows            of CONOUT$'s screen buffer
//     view     left  top  right  bottom  its window rectangle
//     row0     the console's first row, trailing blanks dropped, once the printed line is there
//     row1     its second row, a moment later (empty: the line was not written twice)
//     state    shown|hidden  checked|unchecked   the console window, and "Show Console"'s mark
//     end
// With ctrl-c it then sends Ctrl+C to its console (GenerateConsoleCtrlEvent), writes whether
// that was sent, and "survived" if it is still running a second later.
// Then it draws and sleeps until it is ended, adding a state line whenever either changes, and
// an "about" line with the first line of the text of each "About Library" box it shows.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drawkit/drawkit.h"

namespace {

FILE* report = nullptr;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void line(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& f : fields) text += (text.empty() ? "" : "\t") + f;
    std::fprintf(report, "%s\n", text.c_str());
    std::fflush(report);
}

std::wstring windowText(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// The process's own top-level windows of class (any, when null) and title (any, when null).
std::vector<HWND> ownWindows(const wchar_t* type, const wchar_t* title) {
    struct Search {
        const wchar_t* type;
        const wchar_t* title;
        std::vector<HWND> found;
    } search{type, title, {}};
    EnumWindows(
        [](HWND window, LPARAM l) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(l);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && (!s.type || className(window) == s.type) &&
                (!s.title || windowText(window) == s.title))
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void reportMenu(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &item);
        std::string flags;
        auto flag = [&](bool on, const char* name) {
            if (on) flags += (flags.empty() ? "" : " ") + std::string(name);
        };
        flag(item.fType & MFT_SEPARATOR, "separator");
        flag(item.fState & MFS_GRAYED, "grayed");
        flag(item.fState & MFS_CHECKED, "checked");
        wchar_t text[256] = L"";
        if (!(item.fType & MFT_SEPARATOR)) GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
        line({"menu", flags, utf8(text)});
    }
}

std::wstring consoleRow(HANDLE screen, SHORT y) {
    wchar_t cells[256];
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen, cells, 256, COORD{0, y}, &read)) return {};
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info) && DWORD(info.dwSize.X) < read) read = info.dwSize.X;
    std::wstring row(cells, read);
    row.erase(row.find_last_not_of(L' ') + 1);
    return row;
}

void reportConsole() {
    const HWND window = GetConsoleWindow();
    DWORD processes[8];
    const DWORD shared = GetConsoleProcessList(processes, 8);
    line({"console", window ? "yes" : "no", std::to_string(shared)});
    wchar_t title[512] = L"";
    GetConsoleTitleW(title, 512);
    line({"title", utf8(title)});
    line({"codepage", std::to_string(GetConsoleOutputCP())});
    // The kit has stdout in a pipe of its own by now: the console's screen is CONOUT$.
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(screen, &info)) {
        line({"buffer", std::to_string(info.dwSize.X), std::to_string(info.dwSize.Y)});
        const SMALL_RECT& v = info.srWindow;
        line({"view", std::to_string(v.Left), std::to_string(v.Top), std::to_string(v.Right),
              std::to_string(v.Bottom)});
    }
    // The kit mirrors stdout into the console from a thread of its own: wait a while for the line.
    std::wstring row;
    for (int i = 0; screen != INVALID_HANDLE_VALUE && i < 500 && row.empty(); ++i) {
        row = consoleRow(screen, 0);
        if (row.empty()) Sleep(10);
    }
    line({"row0", utf8(row)});
    Sleep(300);
    line({"row1", utf8(screen != INVALID_HANDLE_VALUE ? consoleRow(screen, 1) : L"")});
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
}

// The first line of the text of a message box: its first static control with text.
std::wstring boxText(HWND box) {
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM l) -> BOOL {
            auto& t = *reinterpret_cast<std::wstring*>(l);
            if (_wcsicmp(className(child).c_str(), L"Static") == 0) t = windowText(child);
            return t.empty();
        },
        reinterpret_cast<LPARAM>(&text));
    return text.substr(0, text.find(L'\n'));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string event = argc == 3 ? argv[2] : "";
    if ((argc != 2 && argc != 3) || (argc == 3 && event != "ctrl-c")) {
        std::fprintf(stderr, "usage: kit_inspect report-file [ctrl-c]\n");
        return 2;
    }
    if (!drawkit::createWindow(400, 300, true)) return 1;
    std::printf("kit_inspect \xCF\xF0\xE8\xE2\xE5\xF2\n");  // "Привет" in CP1251
    std::fflush(stdout);
    report = std::fopen(argv[1], "wb");
    if (!report) return 2;

    const std::vector<HWND> windows = ownWindows(L"drawkit", nullptr);
    if (windows.size() != 1) {
        line({"error", std::to_string(windows.size()) + " drawing windows"});
        return 2;
    }
    const HMENU menu = GetSystemMenu(windows[0], FALSE);
    reportMenu(menu);
    reportConsole();

    std::string state;
    HWND about = nullptr;
    drawkit::setOutline(0x008000, 1);
    for (int frame = 0;; ++frame) {
        const HWND console = GetConsoleWindow();
        const int count = GetMenuItemCount(menu);
        const bool checked = count >= 2 && (GetMenuState(menu, UINT(count - 2), MF_BYPOSITION) & MF_CHECKED);
        const std::string now = std::string(console && IsWindowVisible(console) ? "shown" : "hidden") +
                                (checked ? "\tchecked" : "\tunchecked");
        if (now != state) {
            state = now;
            line({"state", state});
            if (frame == 0) line({"end"});
            if (frame == 0 && !event.empty()) {
                line({"sent", GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? "yes" : "no"});
                Sleep(1000);
                line({"survived"});
            }
        }
        const std::vector<HWND> boxes = ownWindows(nullptr, L"About Library");
        const HWND box = boxes.empty() ? nullptr : boxes[0];
        if (box && box != about && IsWindowVisible(box)) {
            const std::wstring text = boxText(box);
            if (!text.empty()) {
                about = box;
                line({"about", utf8(text)});
            }
        }
        if (!box) about = nullptr;
        const int x = (frame * 2) % 390;
        drawkit::setFill(0);
        drawkit::clear();
        drawkit::setFill(0x008000);
        drawkit::rectangle(x, 145, x + 10, 155);
        drawkit::sleep(20);
    }
}
