// The console model: what a sequence of writes leaves in the cells and where the cursor ends;
// when the cursor mark shows; and where the console shows over the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/kit.h"
#include "drawkit/headless.h"
#include "png_read.h"

using drawkit::ConsoleModel;

namespace {

std::string row(const ConsoleModel& c, int r) {
    std::string s(reinterpret_cast<const char*>(c.cells[r]), drawkit::kConsoleColumns);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> rows;  // the first rows; every later one is blank
    int column, row;
};

const std::string x80(80, 'x');

const Case kCases[] = {
    {"plain", "abc", {"abc"}, 3, 0},
    {"line feed starts the next row", "ab\ncd", {"ab", "cd"}, 2, 1},
    {"carriage return overwrites", "abc\rX", {"Xbc"}, 1, 0},
    {"backspace steps back, not past column 0", "ab\b\bX\b\b\bY", {"Yb"}, 1, 0},
    {"tab blanks to the next multiple of 8", "a\tb\t", {"a       b"}, 16, 0},
    {"bell is silent", "a\ab", {"ab"}, 2, 0},
    {"wrap after column 80", x80 + "y", {x80, "y"}, 1, 1},
    {"a full row wraps at once, so a line feed adds a blank row", x80 + "\ny", {x80, "", "y"}, 1, 2},
    {"tab at the row's end wraps", std::string(78, 'x') + "\tz", {std::string(78, 'x'), "z"}, 1, 1},
    {"CP1251 bytes kept as they are", "\xCF\xF0\xE8\xE2\xE5\xF2", {"\xCF\xF0\xE8\xE2\xE5\xF2"}, 6, 0},
};

}  // namespace

TEST(Console, WriteSequences) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ConsoleModel console;
        console.write(c.input.data(), c.input.size());
        for (int r = 0; r < drawkit::kConsoleRows; ++r)
            EXPECT_EQ(row(console, r), r < int(c.rows.size()) ? c.rows[r] : "") << "row " << r;
        EXPECT_EQ(console.column, c.column);
        EXPECT_EQ(console.row, c.row);
    }
}

TEST(Console, ScrollsPastTheLastRowAndKeepsOnly25) {
    ConsoleModel console;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + (i < 39 ? "\n" : "");
    // Written in pieces, as a pipe delivers it.
    for (std::size_t i = 0; i < text.size(); i += 7) console.write(text.data() + i, std::min<std::size_t>(7, text.size() - i));
    EXPECT_EQ(row(console, 0), "line 15");
    EXPECT_EQ(row(console, 24), "line 39");
    EXPECT_EQ(console.row, 24);
    EXPECT_EQ(console.column, 7);
}

// The cursor mark's blink: on for the first 125 ms of every 250 ms, off for the rest.
TEST(Console, CursorMarkBlinksEvery250Ms) {
    struct Case {
        std::int64_t ms;
        bool on;
    } const cases[] = {
        {0, true},     {1, true},     {62, true},     {124, true},     {125, false},   {126, false},
        {200, false},  {249, false},  {250, true},    {374, true},     {375, false},   {499, false},
        {500, true},   {625, false},  {1000, true},   {60125, false},  {60249, false}, {60250, true},
        {86400000, true},   {86400000 + 125, false}, {1000000000000, true}, {1000000000130, false},
    };
    for (const Case& c : cases) EXPECT_EQ(drawkit::cursorPhaseOn(c.ms), c.on) << c.ms << " ms";
}

// All 80 columns and 25 rows show over the picture from its top-left corner, each row a 25th of
// its height rounded down: on 400 x 255, cells of at most 5 x 10 pixels, the 25th row at y = 240
// to 249. Printed as a program does: a full row wraps after the 80th column, and a line past the
// 25th row scrolls every row up by one.
TEST(Console, ShowsAll80By25CellsOverThePicture) {
    namespace hl = drawkit::headless;
    static bool scroll;
    const auto grey = [](bool again) {
        scroll = again;
        hl::run([] {
            drawkit::createWindow(400, 255);
            drawkit::setTextCursor(false);
            std::printf("%s|", std::string(80, '#').c_str());  // row 0 full, '|' wraps to row 1
            for (int r = 2; r < 25; ++r) std::printf("\n#");      // rows 2 to 24 start with '#'
            if (scroll) std::printf("\n#");
            std::fflush(stdout);
            return 0;
        });
        const std::string path = testing::TempDir() + "console_cells.png";
        EXPECT_TRUE(hl::savePng(path.c_str(), true));
        const pngtest::Image png = pngtest::read(path);
        EXPECT_EQ(png.width, 400);
        return [png](int left, int top, int right, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) n += png.at(x, y) == 0xC0C0C0;
            return n;
        };
    };
    const auto before = grey(false);
    EXPECT_GT(before(395, 0, 400, 10), 0) << "the 80th column of the first row";
    EXPECT_GT(before(0, 10, 5, 20), 0) << "the 81st character, at the start of the second row";
    EXPECT_EQ(before(10, 10, 400, 20), 0) << "nothing else on the second row";
    EXPECT_GT(before(0, 240, 5, 250), 0) << "the 25th row";
    EXPECT_EQ(before(0, 250, 400, 255), 0) << "nothing below it";
    const auto after = grey(true);
    EXPECT_GT(after(0, 0, 5, 10), 0) << "the second row's '|' is the first row now";
    EXPECT_EQ(after(10, 0, 400, 10), 0) << "the full row is gone";
    EXPECT_GT(after(0, 230, 5, 240), 0);
    EXPECT_GT(after(0, 240, 5, 250), 0);
}
