// UTF-8 and UTF-16 conversions for the wide ("W") Win32 calls.
#include "windows/text.h"

#include "windows/gdi.h"

namespace drawkit {

// Both conversions call the system twice: once without a buffer to learn the length, then again to
// fill a string of that size. Lengths are passed explicitly, so no terminator is counted; empty
// text returns early because the calls reject zero length.
std::wstring utf16FromUtf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string utf8FromUtf16(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace drawkit
