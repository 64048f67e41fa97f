// CP1251 decoding, checked against the C library's own converter for every byte.
#include <gtest/gtest.h>
#include <iconv.h>

#include "core/cp1251.h"

TEST(Cp1251, EveryByteMatchesIconv) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    ASSERT_NE(cd, iconv_t(-1));
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;  // unassigned; the kit shows U+FFFD
        char in = char(b);
        char32_t out = 0;
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(&out);
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), size_t(-1)) << b;
        EXPECT_EQ(drawkit::cp1251ToUnicode(static_cast<unsigned char>(b)), out) << "byte " << b;
    }
    iconv_close(cd);
    EXPECT_EQ(drawkit::cp1251ToUnicode(0x98), U'\uFFFD');
}

TEST(Cp1251, Utf8OfMixedText) {
    std::string out;
    const char text[] = "A\xCF\xF0\xE8\xB9\x85";  // A, П, р, и, №, …
    drawkit::appendUtf8(out, text, sizeof text - 1);
    EXPECT_EQ(out, "AПри№…");
}
