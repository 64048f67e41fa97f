// window_texts: prints what the visible top-level windows whose title holds a given text show,
// for the release tests to read an installer's pages, which only Windows programs can look into:
//     window_texts TITLE
// One UTF-8 line for each visible child window, "class<TAB>text", top-level window by window.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return out;
}

std::string text_of(HWND window) {
    wchar_t buffer[4096] = {};
    GetWindowTextW(window, buffer, 4096);
    return utf8(buffer);
}

BOOL CALLBACK child(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    std::printf("%s\t%s\n", utf8(name).c_str(), text_of(window).c_str());
    return TRUE;
}

BOOL CALLBACK top(HWND window, LPARAM title) {
    if (IsWindowVisible(window) && text_of(window).find(reinterpret_cast<const char*>(title)) != std::string::npos)
        EnumChildWindows(window, child, 0);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_texts TITLE\n");
        return 2;
    }
    EnumWindows(top, reinterpret_cast<LPARAM>(argv[1]));
    return 0;
}
