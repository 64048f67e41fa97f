// CP1251 (Windows Cyrillic) to Unicode, for drawing and for echoing to a UTF-8 terminal, and
// back, for what the user types.
#pragma once

#include <cstddef>
#include <string>

namespace drawkit {

// The code point of one CP1251 byte; the one unassigned byte (0x98) maps to U+FFFD.
char32_t cp1251ToUnicode(unsigned char byte);

// Appends the UTF-8 form of the CP1251 bytes to out.
void appendUtf8(std::string& out, const char* cp1251, std::size_t size);

// The CP1251 byte of a code point, or 0 for U+0000 and every one CP1251 cannot hold.
unsigned char cp1251Of(char32_t codePoint);

// The code points of UTF-8 text, in order; a byte that starts no well-formed sequence (a stray
// continuation, an overlong form, a surrogate, a sequence cut short) gives U+FFFD.
std::u32string decodeUtf8(const char* utf8, std::size_t size);

}  // namespace drawkit
