// The close dialog's layout: wrapping the message, placing the text and buttons, hitting them.
// Needs no display.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/font.h"
#include "posix/cairo_dialog.h"

namespace {

using drawkit::dialog::Box;
using drawkit::dialog::Layout;
using drawkit::dialog::TextLine;
using drawkit::dialog::TextMetrics;

const std::string kQuestion = "Функция main() не завершена. Программа все еще работает. Прервать?    ";

// UTF-8 continuation bytes have 10 as their top two bits. Ж is D0 96: 0x96 & 0xC0 gives 0x80,
// while the lead byte 0xD0 gives 0xC0, so a line that starts at 0x96 has cut the letter in two.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code points of UTF-8 text (the test's strings are well-formed).
std::u32string decode(std::string_view text) {
    // Walks from lead byte to lead byte. There is no bounds check inside a character, so text cut
    // off in mid-character would read past the end of the view.
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = text[i];
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For Ж (D0 96), 0xD0 & 0x1F is 0x10, then (0x10 << 6) | 0x16 gives 0x416.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = (c << 6) | (text[i + k] & 0x3F);
        out += c;
        i += length;
    }
    return out;
}

// Metrics of a made-up font: each character as wide as advance says.
TextMetrics fakeFont(std::function<double(char32_t)> advance) {
    TextMetrics m;
    m.ascent = 12;
    m.height = 16;
    // Captured by copy, since the parameter is gone once fakeFont returns and the metrics go on
    // being called. A run's width is the plain sum of its characters' advances, so the widths of
    // two pieces add up to the width of both together.
    m.width = [advance](std::string_view run) {
        double sum = 0;
        for (const char32_t c : decode(run)) sum += advance(c);
        return sum;
    };
    return m;
}
// Ten pixels a character lets the expected breaks be counted by hand: a width of 60 holds six
// characters, and a word of four takes 40.
const TextMetrics kMono = fakeFont([](char32_t) { return 10.0; });
// Narrow blanks and i, wide W, M and Ж: a break that counts bytes or characters shows.
const TextMetrics kProportional = fakeFont([](char32_t c) {
    return c == ' ' || c == 'i' || c == 'l' ? 4.0 : c == 'W' || c == 'M' || c == U'Ж' ? 15.0 : 8.5;
});

// begin and end are byte offsets into the whole text, end being one past the last byte, so
// Cyrillic lines span about twice as many bytes as they show characters.
std::string textOf(std::string_view text, const TextLine& line) {
    return std::string(text.substr(line.begin, line.end - line.begin));
}

std::vector<std::string> texts(std::string_view text, const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) out.push_back(textOf(text, line));
    return out;
}

// Drops trailing blanks but counts leading ones: in the fixed font "ab  " is 20 wide and "  ab" is
// 40. Text made of blanks alone measures as an empty run.
double visibleWidth(std::string_view text, const TextMetrics& m) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return m.width(text);
}

// The end of the word that starts at or after from (past any blanks before it).
std::size_t wordEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] == ' ') ++from;
    while (from < text.size() && text[from] != ' ' && text[from] != '\n') ++from;
    // From the end of the text, or from a '\n', this comes back as from itself, which stands for
    // an empty word.
    return from;
}

// What every wrap must give: the lines cover the text in order, leaving out exactly the blank or
// '\n' at each break; each fits; a break inside a word only where the word alone does not fit;
// and no line ended at a blank could have taken the next word as well.
void expectGoodWrap(std::string_view text, double maxWidth, const TextMetrics& m) {
    SCOPED_TRACE("text \"" + std::string(text) + "\", width " + std::to_string(maxWidth));
    const std::vector<TextLine> lines = drawkit::dialog::wrap(text, maxWidth, m);
    // An empty message must still give one line. The assertion also guards front() and back()
    // below; when it fails, it leaves this helper and the calling loop goes on with its next
    // message.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().begin, 0u);
    EXPECT_EQ(lines.back().end, text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::string shown = textOf(text, line);
        SCOPED_TRACE("line " + std::to_string(i) + " \"" + shown + "\"");
        ASSERT_LE(line.begin, line.end);
        EXPECT_EQ(shown.find('\n'), std::string::npos);
        // The recorded width leaves out trailing blanks even though the line's byte range keeps
        // them, so blanks hanging over the right edge do not count as overflow.
        EXPECT_DOUBLE_EQ(line.width, visibleWidth(shown, m));
        std::string_view ink = shown;
        while (!ink.empty() && ink.front() == ' ') ink.remove_prefix(1);
        while (!ink.empty() && ink.back() == ' ') ink.remove_suffix(1);
        if (decode(ink).size() > 1) {  // one character wider than a line may overflow it alone
            EXPECT_LE(line.width, maxWidth);
        }
        // Text that ends in '\n' has a last line which begins at text.size(), where there is no
        // byte to look at.
        if (line.begin < text.size()) {
            EXPECT_FALSE(continuationByte(text[line.begin])) << "a character cut in two";
        }
        if (i + 1 == lines.size()) break;
        const TextLine& next = lines[i + 1];
        // Consecutive lines either touch, which means a word was split, or lie one byte apart, the
        // dropped byte being a blank or '\n'. In "aaa   bbb" at 60 the first line covers bytes 0
        // to 5 and the next starts at 6, so two of the three blanks stay on the first line.
        ASSERT_TRUE(next.begin == line.end || next.begin == line.end + 1) << "text lost between lines";
        if (next.begin == line.end) {  // split inside a word
            ASSERT_GT(line.end, line.begin);
            EXPECT_NE(text[line.end - 1], ' ');
            EXPECT_NE(text[line.end], ' ');
            // Walks back over the whole text, past the start of this line if need be, because a
            // long word can span several lines. For "abcdefgh" at 30 the break at byte 6 still
            // finds the word's start at 0, and the full 80 pixels are compared with 30.
            std::size_t wordStart = line.end;
            while (wordStart > 0 && text[wordStart - 1] != ' ' && text[wordStart - 1] != '\n') --wordStart;
            EXPECT_GT(m.width(text.substr(wordStart, wordEnd(text, line.end) - wordStart)), maxWidth)
                << "a word that fits a line was split";
        } else if (text[line.end] == ' ') {
            EXPECT_NE(text[next.begin], ' ') << "a break inside a run of blanks, not at its last";
            // Measures from the line's start to the end of the following word, dropped blank
            // included. For "aaa bbb   " at 30 that is "aaa bbb", 70 pixels. The comparison is
            // strict: a word that would have filled the line exactly belongs on it.
            EXPECT_GT(visibleWidth(text.substr(line.begin, wordEnd(text, next.begin) - line.begin), m), maxWidth)
                << "the next word would have fitted on this line";
        } else {
            EXPECT_EQ(text[line.end], '\n');
        }
    }
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        bool isBreak = false;
        // The last line is left out because its end is the end of the text and not a break. For
        // "a\n" the '\n' at byte 1 matches the end of the first line, and the empty second line
        // follows it.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) isBreak = isBreak || lines[i].end == at;
        EXPECT_TRUE(isBreak) << "'\\n' at " << at << " breaks no line";
    }
}

TEST(DialogWrap, CoversTheTextAndFitsTheWidth) {
    // In the fixed font this word is 3000 pixels wide, so it is split at the widths up to 460 and
    // stays whole at 5000. The short words around it check how a split word joins its neighbours.
    const std::string long_(300, 'x');
    const std::vector<std::string> messages = {
        kQuestion,
        "",
        "    ",
        "one",
        "   leading blanks then words to wrap",
        "words   with   runs   of   blanks   between   them   ",
        "first line\nsecond line that is longer than the others\n\nafter an empty line\n",
        "WWWW iiii MMMM llll WWWW iiii Жжжж ЖЖЖЖ",
        "a " + long_ + " b",
        "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ короткие слова",
    };
    // Two fonts, six widths and ten messages make 120 wraps. At width 5 a fixed-width character is
    // already too wide, which forces one to a line; at 5000 the messages break just at their '\n'.
    for (const TextMetrics* m : {&kMono, &kProportional})
        for (const double width : {5.0, 40.0, 95.0, 200.0, 460.0, 5000.0})
            for (const std::string& message : messages) expectGoodWrap(message, width, *m);
}

TEST(DialogWrap, KeepsTrailingBlanksAndBreaksAtTheLastBlankOfARun) {
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    // Widths are in the fixed font's pixels. The question's first line has 46 characters, exactly
    // 460, so a line as wide as the limit is accepted. In "   abcd" at 60 the seven characters
    // need 70 but the word needs 40, so the break falls on the last of the three blanks and leaves
    // two on a line of their own.
    const std::vector<Case> cases = {
        {kQuestion, 5000, {kQuestion}},
        {kQuestion, 460, {"Функция main() не завершена. Программа все еще", "работает. Прервать?    "}},
        {"aaa   bbb", 60, {"aaa  ", "bbb"}},
        {"   aaa bbb", 60, {"   aaa", "bbb"}},
        {"   abcd", 60, {"  ", "abcd"}},  // a word that fits is not split for its indent
        {"aaa bbb   ", 30, {"aaa", "bbb   "}},
        {"", 100, {""}},
        {"a\n", 100, {"a", ""}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"abcdefgh", 30, {"abc", "def", "gh"}},
        {"ЖЖЖЖЖ", 20, {"ЖЖ", "ЖЖ", "Ж"}},
        {"ab", 5, {"a", "b"}},  // a character wider than a line still takes one
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(c.text, drawkit::dialog::wrap(c.text, c.width, kMono)), c.lines)
            << "\"" << c.text << "\" at " << c.width;
}

struct LayoutCase {
    std::string message;
    std::vector<std::string> buttons;
};

// Shared by the fit, scale and hit tests, so a row added here has to satisfy all three. The rows
// vary the number of buttons, the label lengths and the message, from empty to forced line breaks.
std::vector<LayoutCase> layoutCases() {
    std::string long_;
    // Forty times eleven characters come to 4400 pixels in the fixed font, far beyond the 640
    // allowed for the window, so this message has to wrap.
    for (int i = 0; i < 40; ++i) long_ += "слово word ";
    return {
        {kQuestion, {"OK", "Cancel"}},
        {kQuestion, {"OK"}},
        {"", {"OK"}},
        {"Short.", {"Yes", "No", "Cancel"}},
        {long_, {"OK", "Cancel"}},
        {"Three\nshort\nlines", {"A button with a very long label indeed", "Отмена"}},
    };
}

TEST(DialogLayout, TextAndButtonsFitTheWindowWithoutOverlap) {
    for (const TextMetrics* m : {&kMono, &kProportional}) {
        for (const LayoutCase& c : layoutCases()) {
            SCOPED_TRACE("\"" + c.message + "\" with " + std::to_string(c.buttons.size()) + " buttons");
            const Layout l = drawkit::dialog::layout(c.message, c.buttons, *m);
            // The loops below use one index for the boxes and the labels, and back() needs at
            // least one box, so a wrong count stops the test here.
            ASSERT_EQ(l.buttons.size(), c.buttons.size());
            ASSERT_FALSE(l.lines.empty());
            EXPECT_GE(l.lineHeight, m->height);
            EXPECT_LE(l.width, 640) << "wider than a sensible dialog";
            const int textBottom = l.textTop + int(l.lines.size()) * l.lineHeight;
            // The space to the right of a line must be at least the left margin. Trailing blanks
            // are not in line.width and may reach into it.
            for (const TextLine& line : l.lines) EXPECT_LE(l.textLeft + line.width, l.width - l.textLeft);
            EXPECT_GT(l.textLeft, 0);
            EXPECT_GT(l.textTop, 0);

            const Box& last = l.buttons.back();
            // x + w and y + h are the first pixels past the box, so these are the free margins to
            // the right of the last button and below it.
            const int right = l.width - (last.x + last.w), bottom = l.height - (last.y + last.h);
            EXPECT_GT(right, 0);
            EXPECT_EQ(right, bottom) << "not in the bottom right corner";
            EXPECT_GE(l.buttons.front().x, right);
            for (std::size_t i = 0; i < l.buttons.size(); ++i) {
                const Box& b = l.buttons[i];
                SCOPED_TRACE("button " + c.buttons[i]);
                EXPECT_GE(b.y, textBottom) << "over the text";
                EXPECT_EQ(b.y, last.y);
                EXPECT_EQ(b.h, last.h);
                EXPECT_GT(b.w - m->width(c.buttons[i]), 0) << "the label sticks out";
                EXPECT_GT(b.h, m->height);
                if (i > 0) {
                    // Strictly greater, so at least one free pixel lies between neighbours; the
                    // hit test below relies on that gap.
                    EXPECT_GT(b.x, l.buttons[i - 1].x + l.buttons[i - 1].w) << "touches the one before";
                }
            }
        }
    }
}

TEST(DialogLayout, ALongMessageWrapsToASensibleWidth) {
    const std::string message = std::string(40, 'x') + " " + std::string(40, 'y');
    // The message is 81 characters, 810 pixels, and its halves are 400 each. The result pins the
    // wrapping width to at least 400 and less than 810.
    const Layout l = drawkit::dialog::layout(message, {"OK"}, kMono);
    EXPECT_EQ(texts(message, l.lines), (std::vector<std::string>{std::string(40, 'x'), std::string(40, 'y')}));
    EXPECT_LT(l.width, kMono.width(message));
}

// The same made-up font at factor times its size, as a dense screen's dialog measures with.
TextMetrics scaledFont(const TextMetrics& m, int factor) {
    TextMetrics out;
    out.ascent = m.ascent * factor;
    out.height = m.height * factor;
    // The init-capture keeps its own copy of the width function, so the scaled metrics do not
    // depend on m staying alive.
    out.width = [width = m.width, factor](std::string_view run) { return width(run) * factor; };
    return out;
}

TEST(DialogLayout, AtAScaleEveryBoxAndSizeIsThatManyTimesAsLarge) {
    struct Case {
        const char* font;
        const TextMetrics* metrics;
        int slack;  // pixels a size may lose where a text's width rounds up once at 1, not at the scale
    };
    const std::vector<Case> cases = {{"fixed width", &kMono, 0}, {"proportional", &kProportional, 1}};
    for (const Case& c : cases) {
        for (const int scale : {2, 3}) {
            const TextMetrics big = scaledFont(*c.metrics, scale);
            for (const LayoutCase& lc : layoutCases()) {
                SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(scale) + ": \"" + lc.message + "\"");
                const Layout one = drawkit::dialog::layout(lc.message, lc.buttons, *c.metrics);
                const Layout l = drawkit::dialog::layout(lc.message, lc.buttons, big, scale);
                // Compares the size at the scale with the multiplied size at 1. "Yes" is 25.5 wide
                // in the proportional font: rounded up to 26 and doubled it is 52, but measured at
                // scale 2 it is 51, a difference of one pixel.
                const auto near = [&](int scaled, int atOne, const char* what) {
                    EXPECT_LE(scale * atOne - scaled, c.slack) << what;
                    EXPECT_GE(scale * atOne - scaled, -c.slack) << what;
                };
                EXPECT_EQ(texts(lc.message, l.lines), texts(lc.message, one.lines)) << "wrapped elsewhere";
                ASSERT_EQ(l.lines.size(), one.lines.size());
                for (std::size_t i = 0; i < l.lines.size(); ++i) EXPECT_DOUBLE_EQ(l.lines[i].width, scale * one.lines[i].width);
                // Vertical sizes get no slack, since the made-up fonts have whole line heights;
                // fractions come in through text widths alone.
                EXPECT_EQ(l.lineHeight, scale * one.lineHeight);
                EXPECT_EQ(l.textLeft, scale * one.textLeft);
                EXPECT_EQ(l.textTop, scale * one.textTop);
                near(l.width, one.width, "width");
                EXPECT_EQ(l.height, scale * one.height);
                ASSERT_EQ(l.buttons.size(), one.buttons.size());
                for (std::size_t i = 0; i < l.buttons.size(); ++i) {
                    SCOPED_TRACE("button " + lc.buttons[i]);
                    near(l.buttons[i].x, one.buttons[i].x, "x");
                    EXPECT_EQ(l.buttons[i].y, scale * one.buttons[i].y);
                    near(l.buttons[i].w, one.buttons[i].w, "w");
                    EXPECT_EQ(l.buttons[i].h, scale * one.buttons[i].h);
                }
            }
        }
    }
}

TEST(DialogHit, FindsEachButtonAndMissesEverythingElse) {
    for (const LayoutCase& c : layoutCases()) {
        const Layout l = drawkit::dialog::layout(c.message, c.buttons, kProportional);
        SCOPED_TRACE(c.message);
        for (std::size_t i = 0; i < l.buttons.size(); ++i) {
            const Box& b = l.buttons[i];
            // Boxes are half open: a box at x 10 with width 80 covers 10 to 89, so 89 must hit and
            // 90 must miss.
            const int x1 = b.x + b.w - 1, y1 = b.y + b.h - 1;  // the last pixels inside
            for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                     {b.x, b.y}, {x1, b.y}, {b.x, y1}, {x1, y1}, {b.x + b.w / 2, b.y + b.h / 2}})
                EXPECT_EQ(drawkit::dialog::buttonAt(l, x, y), int(i)) << x << "," << y;
            for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                     {b.x - 1, b.y}, {x1 + 1, b.y}, {b.x, b.y - 1}, {b.x, y1 + 1}})
                EXPECT_EQ(drawkit::dialog::buttonAt(l, x, y), -1) << "just outside button " << i << ": " << x << "," << y;
            if (i > 0) {
                const Box& before = l.buttons[i - 1];
                // With the smallest gap the midpoint still falls outside both boxes: if one ends
                // before 100 and the next begins at 101, (100 + 101) / 2 is 100, the free pixel
                // itself.
                EXPECT_EQ(drawkit::dialog::buttonAt(l, (before.x + before.w + b.x) / 2, b.y + b.h / 2), -1) << "gap";
            }
        }
        EXPECT_EQ(drawkit::dialog::buttonAt(l, l.textLeft, l.textTop), -1);
        EXPECT_EQ(drawkit::dialog::buttonAt(l, 0, 0), -1);
        EXPECT_EQ(drawkit::dialog::buttonAt(l, l.width - 1, l.height - 1), -1);
    }
}

// The real font's metrics, as the dialog measures with them.
TEST(DialogLayout, TheKitFontMeasuresTheQuestionToFit) {
    std::string error;
    const std::unique_ptr<drawkit::Font> font = drawkit::Font::find(error);
    // Without a font there is nothing to measure and the pointer below would be null, so the test
    // stops and shows the reason that find gave.
    ASSERT_TRUE(font) << error;
    const TextMetrics m = drawkit::dialog::metricsOf(*font);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.height, m.ascent);
    EXPECT_GT(m.width("ab"), m.width("a"));
    EXPECT_GT(m.width("a "), m.width("a")) << "a blank takes room";
    EXPECT_EQ(m.width(""), 0);
    const Layout l = drawkit::dialog::layout(kQuestion, {"OK", "Cancel"}, m);
    EXPECT_GT(l.lines.size(), 1u);
    // The question ends in four blanks, and wrapping must leave them on its last line.
    EXPECT_EQ(texts(kQuestion, l.lines).back().substr(texts(kQuestion, l.lines).back().size() - 4), "    ");
    for (const TextLine& line : l.lines) EXPECT_LE(l.textLeft + line.width, l.width - l.textLeft);
    expectGoodWrap(kQuestion, 300, m);
}

}  // namespace
