// CP1251 (Windows Cyrillic) to Unicode, for drawing and for echoing to a UTF-8 terminal.
#pragma once

#include <cstddef>
#include <string>

namespace drawkit {

// The code point of one CP1251 byte; the one unassigned byte (0x98) maps to U+FFFD.
char32_t cp1251ToUnicode(unsigned char byte);

// Appends the UTF-8 form of the CP1251 bytes to out.
void appendUtf8(std::string& out, const char* cp1251, std::size_t size);

}  // namespace drawkit
