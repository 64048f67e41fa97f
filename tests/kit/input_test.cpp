// Typed text and the wheel as a program sees them: the queue's order and limit, UTF-8 turned
// into CP1251, wheel fractions adding up, and the headless kit's script of both, with now().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/input.h"
#include "drawkit/headless.h"

namespace hl = drawkit::headless;

TEST(Typed, KeepsOrderAndDropsPastItsCapacity) {
    drawkit::TypedQueue queue;
    EXPECT_EQ(queue.pop(), 0);
    EXPECT_FALSE(queue.push(0)) << "0 is no character";
    for (std::size_t i = 0; i < drawkit::TypedQueue::kCapacity; ++i) EXPECT_TRUE(queue.push(static_cast<unsigned char>(1 + i % 255)));
    EXPECT_FALSE(queue.push('x')) << "past the capacity, further characters are dropped";
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_TRUE(queue.push(0xFF)) << "room again once one is taken";
    for (std::size_t i = 1; i < drawkit::TypedQueue::kCapacity; ++i) ASSERT_EQ(queue.pop(), int(1 + i % 255));
    EXPECT_EQ(queue.pop(), 0xFF) << "characters past 127 come back positive";
    EXPECT_EQ(queue.pop(), 0);
}

TEST(Typed, Utf8BecomesCp1251AndWhatItCannotHoldIsDropped) {
    // Latin, Cyrillic with Ё and ё, a euro sign, a no-break space; Chinese, an emoji and a broken
    // sequence have no CP1251 byte.
    const std::string utf8 = "Az\xD0\x81\xD1\x91\xD0\xAF\xE2\x82\xAC\xC2\xA0\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3";
    std::string cp1251;
    for (const char32_t c : drawkit::decodeUtf8(utf8.data(), utf8.size()))
        if (const unsigned char b = drawkit::cp1251Of(c)) cp1251 += char(b);
    EXPECT_EQ(cp1251, "Az\xA8\xB8\xDF\x88\xA0");
    struct Case {
        std::string utf8;
        std::u32string points;
    } cases[] = {
        {"\xC0\x80", U"\uFFFD\uFFFD"},          // an overlong NUL
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xE0\xA4", U"\uFFFD\uFFFD"},          // cut short
        {"\x80" "b", U"\uFFFDb"},                // a stray continuation
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(drawkit::decodeUtf8(c.utf8.data(), c.utf8.size()), c.points) << c.utf8;
    // Every CP1251 byte but the unassigned one comes back from its code point.
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(drawkit::cp1251Of(drawkit::cp1251ToUnicode(static_cast<unsigned char>(b))), b == 0x98 ? 0 : b) << b;
}

TEST(Wheel, FractionsAddUpAndTheRestWaits) {
    drawkit::WheelTotal wheel;
    EXPECT_EQ(wheel.take(), 0);
    wheel.turn(0.4);
    wheel.turn(0.4);
    EXPECT_EQ(wheel.take(), 0);
    wheel.turn(0.4);
    EXPECT_EQ(wheel.take(), 1);  // 1.2, with 0.2 kept
    wheel.turn(-3);
    EXPECT_EQ(wheel.take(), -2);  // -2.8 toward zero, -0.8 kept
    wheel.turn(-0.3);
    EXPECT_EQ(wheel.take(), -1);
    wheel.turn(1e300);
    EXPECT_GT(wheel.take(), 1000000) << "a huge turn stays inside int's range";
}

namespace {

// Types until Enter: Backspace takes the last character back; records the wheel's turns and the
// kit's time at each step.
std::string line;
std::vector<int> turns;
std::vector<double> times;

int typist() {
    drawkit::createWindow(100, 50);
    line.clear();
    turns.clear();
    times.clear();
    for (;;) {
        times.push_back(drawkit::now());
        turns.push_back(drawkit::wheel());
        for (int c; (c = drawkit::typed()) != 0;) {
            if (c == 13) return 0;
            if (c == 8) {
                if (!line.empty()) line.pop_back();
            } else {
                line += char(c);
            }
        }
        drawkit::sleep(10);
    }
}

}  // namespace

TEST(HeadlessInput, TypingAndTheWheelComeByVirtualTime) {
    hl::Config config;
    config.typed = {{25, "Ab\x08\xC8"}, {0, "x"}, {40, "\xFF\r"}};  // "Ab", Backspace, "И"; then "я", Enter
    config.wheel = {{15, 2}, {15, -0.5}, {32, 0.75}};
    config.maxMilliseconds = 1000;
    const hl::Result result = hl::run(typist, config);
    EXPECT_FALSE(result.stopped) << "Enter ended the program";
    EXPECT_EQ(line, "A\xC8x\xFF") << "in the order given, each once its time came";
    // Steps at 0, 10, 20, 30, 40 ms: 1.5 at 20 ms (0.5 kept), 0.75 more at 40 ms.
    EXPECT_EQ(turns, (std::vector<int>{0, 0, 1, 0, 1}));
    EXPECT_EQ(times, (std::vector<double>{0, 10, 20, 30, 40}));
}

TEST(HeadlessInput, TheQueueHolds256AndANewRunStartsEmpty) {
    hl::Config config;
    config.typed = {{0, std::string(300, 'a')}};
    config.maxMilliseconds = 30;
    hl::run(typist, config);
    EXPECT_EQ(line, std::string(256, 'a'));
    config.maxCalls = 1;  // stops with all 256 waiting
    hl::run(typist, config);
    config = {};
    config.wheel = {{0, 3}};
    config.maxMilliseconds = 30;
    hl::run(typist, config);
    EXPECT_EQ(line, "") << "nothing typed in the last run is left";
    EXPECT_EQ(turns.front(), 3);
}
