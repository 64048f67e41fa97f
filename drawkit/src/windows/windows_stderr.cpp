#include <windows.h>

#include <cstdio>

#include "core/system.h"
#include "windows/text.h"

namespace drawkit {

// A console shows UTF-16 text whatever its code page (866 or 1251 would turn the UTF-8 bytes
// into mojibake); a file or a pipe gets the UTF-8 bytes themselves.
void writeStderr(const std::string& utf8) {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err && err != INVALID_HANDLE_VALUE && GetConsoleMode(err, &mode)) {
        std::fflush(stderr);
        const std::wstring text = utf16FromUtf8(utf8);
        DWORD written = 0;
        if (WriteConsoleW(err, text.data(), DWORD(text.size()), &written, nullptr)) return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace drawkit
