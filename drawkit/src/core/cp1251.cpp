/*
 * Converts between CP1251 bytes, code points and UTF-8. One table for the upper 128 bytes serves
 * both directions: cp1251ToUnicode() indexes it and cp1251Of() searches it, while bytes below 0x80
 * stand for themselves. appendUtf8() encodes what the table gives; decodeUtf8() does not use the
 * table and marks malformed input in its result instead of failing.
 */
#include "core/cp1251.h"

namespace drawkit {
namespace {

// Entry i belongs to byte 0x80 + i. Every entry fits 16 bits, so appendUtf8() needs no four-byte
// form.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

char32_t cp1251ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t(byte) : char32_t(kHighHalf[byte - 0x80]);
}

void appendUtf8(std::string& out, const char* cp1251, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t c = cp1251ToUnicode(static_cast<unsigned char>(cp1251[i]));
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Byte 0xC0 is U+0410 and becomes D0 90.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

unsigned char cp1251Of(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
    // Without this test the search would turn decodeUtf8()'s error mark into byte 0x98.
    if (codePoint == 0xFFFD) return 0;  // 0x98's stand-in, no character of its own
    for (int i = 0; i < 128; ++i)
        if (kHighHalf[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

std::u32string decodeUtf8(const char* utf8, std::size_t size) {
    std::u32string out;
    const auto* b = reinterpret_cast<const unsigned char*>(utf8);
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = b[i];
        // Leads 0xC0 and 0xC1 could only start overlong forms, so two-byte results need no range
        // check later; leads from 0xF5 up would pass U+10FFFF.
        int more = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                 : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
        char32_t c = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        std::size_t n = 1;
        // n counts the bytes taken, lead included. The size test comes first, so a sequence cut
        // short is not read past the end.
        for (int k = 0; k < more; ++k, ++n) {
            if (i + n >= size || (b[i + n] & 0xC0) != 0x80) {
                more = -1;
                break;
            }
            c = c << 6 | (b[i + n] & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
            more = -1;
        if (more < 0) {
            out += char32_t(0xFFFD);
            // Only the lead is skipped, so a valid character after a broken sequence survives: E2
            // 82 41 gives U+FFFD twice, then 'A'.
            i += 1;  // resynchronises at the next byte
        } else {
            out += c;
            i += n;
        }
    }
    return out;
}

}  // namespace drawkit
