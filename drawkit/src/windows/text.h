// Text conversions for Win32 calls: the kit's messages are UTF-8, the programs' bytes CP1251,
// and the wide ("W") functions take UTF-16.
#pragma once

#include <string>

namespace drawkit {

std::wstring utf16FromUtf8(const std::string& utf8);
std::string utf8FromUtf16(const std::wstring& utf16);

}  // namespace drawkit
