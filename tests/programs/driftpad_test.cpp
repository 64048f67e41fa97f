// driftpad on the headless kit: its functions one by one, and the whole program played with
// scripted keys, checked on the exact bytes it printed and on what it drew.
// Compiled, like the program, with CP1251 string literals; the expected texts are written in
// UTF-8 (u8"...", which that leaves alone) and turned into CP1251 bytes here.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "drawkit/headless.h"

// Renames the program's main so that this test binary can have its own, then compiles the
// program's source into this file. That is how the tests reach its functions and globals, such as
// canvasSize and level, and can hand driftpad_main to the headless runner. The #undef keeps the
// rename from touching anything below.
#define main driftpad_main
#include "../../driftpad/driftpad.cpp"
#undef main

namespace hl = drawkit::headless;
using drawkit::Op;

namespace {

// CP1251 bytes of UTF-8 text in Russian: ASCII as it is, А..я from 0xC0 on, Ё at 0xA8, ё at 0xB8.
std::string cp1251(const char* utf8) {
    // Takes one-byte and two-byte UTF-8 sequences only: every lead byte of 0x80 or more consumes
    // two bytes, so a longer or cut-off sequence would throw the walk out of step.
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            out += char(*p++);
            continue;
        }
        // The low five bits of the lead byte and the low six of the next make the code point: Т is
        // D0 A2, so 0x10 << 6 | 0x22 = 0x422, which below becomes 0xC0 + 0x12 = 0xD2.
        const unsigned code = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        p += 2;
        if (code == 0x401 || code == 0x451) {
            out += code == 0x401 ? '\xA8' : '\xB8';
        } else {
            // A character outside the table fails the check but a byte is still appended, so the
            // conversion runs to the end and the message names the code point.
            EXPECT_TRUE(code >= 0x410 && code <= 0x44F) << "not Russian: U+" << std::hex << code;
            out += char(0xC0 + (code - 0x410));
        }
    }
    return out;
}

// The expected texts keep their trailing spaces and newlines, because the tests compare the whole
// output of a run byte for byte.
const std::string kPractice = cp1251(u8"Тренируйся, чайник! ");
const std::string kFigureEight = cp1251(u8"Нарисуй восьмерку! ");
const std::string kWalls = cp1251(
    u8"Коснись разных стенок по очереди максимальное число раз!\nУ тебя есть 60 секунд! \n"
    u8"(Двигаться можно только по оси X!) ");
const std::string kLevelUp = cp1251(u8"\nПовышение уровня! ");
const std::string kFailure = cp1251(u8"Не прошел уровень, криворукий! Еще попытка! ");
// Any number is accepted, negative ones included; the countdown test uses that to check that -1 is
// not shown.
std::string countdown(int seconds) { return cp1251(u8"Осталось ") + std::to_string(seconds) + cp1251(u8" секунд"); }

// Colours as 0x00BBGGRR.
constexpr drawkit::Colour rgb(int r, int g, int b) { return drawkit::Colour(r | g << 8 | b << 16); }
constexpr drawkit::Colour kGreen = rgb(0, 128, 0), kDarkRed = rgb(128, 0, 0), kBlack = rgb(0, 0, 0);

// Windows virtual-key codes, as the program must ask for them.
constexpr int kEnter = 0x0D, kShift = 0x10, kCtrl = 0x11, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
              kLeftWin = 0x5B, kRightWin = 0x5C;

// Gives an empty string when n is zero or negative.
std::string times(const std::string& s, int n) {
    std::string all;
    while (n-- > 0) all += s;
    return all;
}

// --- Single functions, each run inside a headless window with the keys given -------------

Player player;
// Read by every key query of a run made through call(), and it outlives that run, so a test that
// fills it must clear it before the next one.
std::vector<int> keysDown;
// The runner is given a plain function, which cannot carry a closure, so call() leaves the work
// here for actionProgram to pick up.
std::function<void()> action;
int actionProgram() {
    // These two set-up calls are logged ahead of whatever the action does, so the action's own
    // first call is log[2]. Adding another call here would shift the index that the step test
    // relies on.
    drawkit::createWindow(1000, 1000, true);
    drawkit::setOutline(kGreen, 1);
    action();
    return 0;
}

// Runs f on the global player; returns what it printed, logs the calls and shows each to watch.
std::string call(std::function<void()> f, std::vector<hl::Call>* log = nullptr,
                 std::function<void(const hl::Call&)> watch = nullptr) {
    // Has to be set before the run below, since actionProgram calls it without checking that it
    // holds anything.
    action = std::move(f);
    hl::Config config;
    config.keys = [](int vk) -> std::uint16_t {
        for (int k : keysDown)
            if (k == vk) return 0x8000;
        return 0;
    };
    // log is captured as a pointer, so calls land in the caller's vector. watch runs in the middle
    // of the program, which lets a test look at pixels that are gone by the time the run ends.
    config.onCall = [log, watch](const hl::Call& c) {
        if (log) log->push_back(c);
        if (watch) watch(c);
    };
    return hl::run(actionProgram, config).out;
}

// Position is the box's left top corner, velocity is (1, 1) and the unscaled size 400 by 200, so
// at(600, 333) has its right edge exactly on 1000.
Player at(double x, double y, double scale = 1.0) { return {x, y, 1.0, 1.0, 400, 200, scale}; }

}  // namespace

// Touching an edge counts as outside: 0 and 1000 fail while 0.5 and 999.5 pass. The size is scaled
// first, so at scale 1.7 the right edge is 333 + 680 = 1013, and at -0.5 the box runs back from
// 333 to 133, still within the canvas.
TEST(DriftpadPlayer, BorderTests) {
    struct Case {
        const char* name;
        Player p;
        bool outsideAll;   // for the practice and figure-eight tests
        bool outsideWall;  // left and right only
    } const cases[] = {
        {"inside", at(333, 333), false, false},
        {"left edge on 0", at(0, 333), true, true},
        {"left edge just inside", at(0.5, 333), false, false},
        {"right edge on 1000", at(600, 333), true, true},
        {"right edge 999.5", at(599.5, 333), false, false},
        {"top edge on 0", at(333, 0), true, false},
        {"bottom edge on 1000", at(333, 800), true, false},
        {"bottom edge 999.9", at(333, 799.9), false, false},
        {"right edge past 1000 when grown", at(333, 333, 1.7), true, true},
        {"box inverted by a negative scale", at(333, 333, -0.5), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player = c.p;
        EXPECT_EQ(call([] { checkPracticeLevel(canvasSize, &player); }), c.outsideAll ? kFailure : "");
        EXPECT_EQ(player.x, c.p.x) << "practice changes nothing";
        EXPECT_EQ(player.y, c.p.y);

        // Starts again from the case's player, since a check may have moved it. The velocity of 2
        // differs from the starting 1, so a reset of vx would show.
        player = c.p;
        player.vx = 2.0;
        EXPECT_EQ(call([] { checkFigureEightLevel(canvasSize, &player); }), c.outsideAll ? kFailure : "");
        EXPECT_EQ(player.x, c.outsideAll ? 100.0 : c.p.x);
        EXPECT_EQ(player.y, c.outsideAll ? 100.0 : c.p.y);
        EXPECT_EQ(player.vx, 2.0) << "the figure eight keeps the velocity";
        EXPECT_EQ(player.vy, 1.0);

        player = c.p;
        // Both velocities are nonzero so that the two rules can be told apart: vx is cleared on a
        // failure only, vy in every case.
        player.vx = 3.0;
        player.vy = 2.0;
        EXPECT_EQ(call([] { checkWallLevel(canvasSize, &player); }), c.outsideWall ? kFailure : "");
        EXPECT_EQ(player.x, c.outsideWall ? 500.0 : c.p.x);
        EXPECT_EQ(player.vx, c.outsideWall ? 0.0 : 3.0);
        EXPECT_EQ(player.y, c.p.y);
        EXPECT_EQ(player.vy, 0.0) << "the wall level always clears vy";
    }
}

// The box is beyond the right edge and above the top at once; y must stay at -50, because this
// level judges and corrects x alone.
TEST(DriftpadPlayer, WallFailureAboveTheCanvasStillOnlyMovesX) {
    player = at(600, -50);
    EXPECT_EQ(call([] { checkWallLevel(canvasSize, &player); }), kFailure);
    EXPECT_EQ(player.x, 500.0);
    EXPECT_EQ(player.y, -50.0);
}

// The ellipse is drawn at the old position and the move uses the old velocity, so x reaches 334 in
// each case whatever keys are down; steering shows only in the velocity and scale left for the
// next step.
TEST(DriftpadPlayer, StepDrawsThenMovesThenSteers) {
    struct Case {
        std::vector<int> keys;
        double vx, vy, scale;
    } const cases[] = {
        {{}, 1.0, 1.0, 1.0},
        {{kRight}, 1.1, 1.0, 1.0},
        {{kLeft}, 0.9, 1.0, 1.0},
        {{kRight, kLeft}, 1.0 + 0.1 - 0.1, 1.0, 1.0},
        {{kDown}, 1.0, 1.1, 1.0},
        {{kUp}, 1.0, 0.9, 1.0},
        {{kDown, kUp, kLeftWin}, 1.0, 1.0 + 0.1 - 0.1, 1.01},
        {{kRightWin}, 1.0, 1.0, 0.99},
    };
    for (const Case& c : cases) {
        player = at(333, 333);
        keysDown = c.keys;
        std::vector<hl::Call> log;
        call([] { stepPlayer(&player); }, &log);
        keysDown.clear();
        ASSERT_GE(log.size(), 3u);
        const hl::Call& e = log[2];  // after createWindow's set-up
        ASSERT_EQ(e.op, Op::ellipse);
        EXPECT_EQ(std::vector<double>(e.a, e.a + 4), (std::vector<double>{333, 333, 733, 533}));
        std::vector<int> asked;
        // What follows the ellipse must be the key queries, with the key code in a[0]. All six are
        // asked in a fixed order even when no key is down, and opposite keys are both applied,
        // which is why the expected values add 0.1 and then subtract it.
        for (std::size_t i = 3; i < log.size(); ++i) asked.push_back(int(log[i].a[0]));
        EXPECT_EQ(asked, (std::vector<int>{kRight, kLeft, kDown, kUp, kLeftWin, kRightWin}));
        EXPECT_EQ(player.x, 334.0);
        EXPECT_EQ(player.y, 334.0);
        EXPECT_EQ(player.vx, c.vx);
        EXPECT_EQ(player.vy, c.vy);
        EXPECT_EQ(player.scale, c.scale);
    }
}

TEST(DriftpadPlayer, ScaleThroughZeroInvertsTheBox) {
    player = at(333, 333);
    keysDown = {kRightWin};
    std::vector<hl::Call> log;
    // Each step shrinks the scale by 0.01 after drawing. The 102nd ellipse is drawn after 101
    // shrinks, at about -0.01, so it is the first one clearly inverted; its box is about -4 by -2
    // pixels.
    call([] { for (int i = 0; i < 102; ++i) stepPlayer(&player); }, &log);
    keysDown.clear();
    EXPECT_LT(player.scale, 0.0);
    const hl::Call* last = nullptr;
    for (const auto& c : log)
        if (c.op == Op::ellipse) last = &c;
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->a[2], last->a[0]) << "right of the box left of its left";
    EXPECT_LT(last->a[3], last->a[1]);
}

TEST(DriftpadPlayer, RestartClearsAndKeepsTheScale) {
    // Every value that the restart sets begins away from its target, and the scale away from 1, so
    // a restart that left something out or reset too much would fail. The rectangle gives the
    // clearing something to remove.
    player = {700, 20, -3.0, 0.5, 400, 200, 1.5};
    call([] {
        drawkit::rectangle(10, 10, 500, 500);
        restartPlayer(canvasSize, &player);
    });
    EXPECT_EQ(player.x, 333.0);
    EXPECT_EQ(player.y, 333.0);
    EXPECT_EQ(player.vx, 1.0);
    EXPECT_EQ(player.vy, 1.0);
    EXPECT_EQ(player.scale, 1.5);
    // The canvas can still be read after the run has ended. Every seventh pixel each way is enough
    // to find remains of a 490-pixel rectangle.
    for (int y = 0; y < 1000; y += 7)
        for (int x = 0; x < 1000; x += 7) ASSERT_EQ(hl::pixel(x, y), kBlack);
}

// What the pause shows of the countdown: its text in dark red, hanging from (500, 900), and
// nothing else; gone again once the step is over.
TEST(DriftpadPlayer, CountdownShowsInDarkRedThroughItsPause) {
    player = at(333, 333);
    int secondsLeft = 60;
    char text[100] = {};
    // left and top start far beyond the canvas so that the first red pixel replaces them; with no
    // red at all they stay huge and the upper bounds below fail.
    int red = 0, left = 1 << 30, top = 1 << 30, sleeps = 0;
    std::vector<drawkit::Colour> others;
    // Reaches 60 pixels left of the text's anchor and 40 above it, so text hung from the wrong
    // corner would be seen too.
    const auto region = [](auto each) {
        for (int y = 860; y < 980; ++y)
            for (int x = 440; x < 1000; ++x) each(x, y, hl::pixel(x, y));
    };
    call([&] { countdownStep(&player, 0, &secondsLeft, text); }, nullptr, [&](const hl::Call& c) {
        // The pause is the one moment to look: the text has been drawn and is not yet erased.
        if (c.op != Op::sleep) return;
        ++sleeps;
        region([&](int x, int y, drawkit::Colour p) {
            if (p == kDarkRed) {
                ++red;
                left = std::min(left, x);
                top = std::min(top, y);
            } else if (p != kBlack) {
                others.push_back(p);
            }
        });
    });
    EXPECT_EQ(sleeps, 1);
    EXPECT_GT(red, 100) << "the text, in RGB (128, 0, 0)";
    EXPECT_TRUE(others.empty()) << others.size() << " pixels of other colours, the first 0x" << std::hex
                                << (others.empty() ? 0 : others[0]);
    EXPECT_GE(left, 500);
    EXPECT_LT(left, 510);
    EXPECT_GE(top, 900);
    EXPECT_LT(top, 912);
    // Run after the step is over, on the same area, to show that erasing left no pixel behind.
    region([](int x, int y, drawkit::Colour p) { ASSERT_EQ(p, kBlack) << x << "," << y; });
    EXPECT_EQ(secondsLeft, 59);
}

TEST(DriftpadPlayer, FrameCountSaturates) {
    EXPECT_EQ(nextFrameCount(0), 1);
    EXPECT_EQ(nextFrameCount(INT_MAX - 1), INT_MAX);
    EXPECT_EQ(nextFrameCount(INT_MAX), INT_MAX) << "never wraps to a level's first frame";
}

// --- The whole program --------------------------------------------------------------------

namespace {

// The default is a pass with Ctrl held and nothing else, because the program plays a frame only
// while Ctrl is down.
struct Keys {
    bool ctrl = true, shift = false, enter = false;
};

struct Play {
    hl::Result result;
    std::vector<hl::Call> log;
    int count(Op op) const {
        int n = 0;
        for (const auto& c : log) n += c.op == op;
        return n;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const auto& c : log)
            if (c.op == Op::text) all.push_back(c.text);
        return all;
    }
};

// Plays the given number of loop passes; script gives the keys of each pass (a pass begins at
// its Ctrl query). Logs every call when keepLog is set.
Play play(int passes, std::function<Keys(int pass)> script, bool keepLog = true) {
    // The program's level is a global that outlives a run, so without this a test would start on
    // the level where the previous one ended.
    level = 0;
    Play p;
    // Goes up at each Ctrl query, so the first pass is 0. The query numbered passes stops the run,
    // which leaves passes 0 to passes - 1 played in full.
    int pass = -1;
    Keys now;
    hl::Config config;
    config.keys = [&](int vk) -> std::uint16_t {
        if (vk == kCtrl) {
            if (++pass == passes) {
                hl::stop();
                return 0;
            }
            // Asked once a pass and kept, so that the Shift and Enter queries that follow get the
            // answers of the same pass. Other keys read as up, which leaves steering and scale
            // alone.
            now = script(pass);
            return now.ctrl ? 0x8000 : 0;
        }
        if (vk == kShift) return now.shift ? 0x8000 : 0;
        if (vk == kEnter) return now.enter ? 0x8000 : 0;
        return 0;
    };
    if (keepLog) config.onCall = [&](const hl::Call& c) { p.log.push_back(c); };
    p.result = hl::run(driftpad_main, config);
    // Makes sure the run ended through hl::stop() in the script and not by the program returning
    // early.
    EXPECT_TRUE(p.result.stopped);
    return p;
}

Keys ctrl() { return {}; }
Keys shiftAt(int pass, std::initializer_list<int> at) {
    Keys k;
    for (int a : at) k.shift |= a == pass;
    return k;
}

}  // namespace

TEST(Driftpad, StartUp) {
    // With zero passes the first Ctrl query stops the run, so the log holds the start-up calls and
    // no frame.
    const Play p = play(0, [](int) { return ctrl(); });
    ASSERT_GE(p.log.size(), 4u);
    EXPECT_EQ(p.log[0].op, Op::createWindow);
    EXPECT_EQ(p.log[0].a[0], 1000.0);
    EXPECT_EQ(p.log[1].op, Op::setTextCursor);
    EXPECT_EQ(p.log[1].a[0], 0.0);
    EXPECT_EQ(p.log[2].op, Op::setOutline);
    EXPECT_EQ(p.log[2].a[0], double(kGreen));
    EXPECT_EQ(p.log[2].a[1], 1.0);
    EXPECT_EQ(p.log[3].op, Op::setFill);
    EXPECT_EQ(p.log[3].a[0], double(kBlack));
    EXPECT_EQ(hl::width(), 1000);
    EXPECT_EQ(hl::height(), 1000);
}

TEST(Driftpad, PracticeFailsFirstAtThe267thMove) {
    // The texts are CP1251 bytes.
    ASSERT_EQ(kPractice.substr(0, 4), "\xD2\xF0\xE5\xED");
    // After 266 moves the box's right edge is at 333 + 266 + 400 = 999, still inside.
    const Play quiet = play(266, [](int) { return ctrl(); });
    EXPECT_EQ(quiet.result.out, kPractice);
    EXPECT_EQ(quiet.count(Op::ellipse), 266);
    EXPECT_EQ(quiet.result.time, 266 * 10) << "10 ms a frame";

    const Play failing = play(270, [](int) { return ctrl(); });
    // Moves 267 to 270 each end with the right edge at 1000 or more, and practice does not put the
    // player back, so the complaint is repeated each time.
    EXPECT_EQ(failing.result.out, kPractice + times(kFailure, 4));
    // The ellipse of frame k stands where k moves took it, and leaves a trail.
    int k = 0;
    for (const auto& c : failing.log)
        if (c.op == Op::ellipse) {
            ASSERT_EQ(c.a[0], 333.0 + k);
            ASSERT_EQ(c.a[3], 533.0 + k);
            ++k;
        }
    // Column 333 is touched by the first ellipse alone, as every later one starts further right.
    // The last runs from (602, 602) to (1002, 802), and its black filling hides the trail under
    // (800, 700).
    EXPECT_EQ(hl::pixel(333, 433), kGreen) << "the first ellipse's left edge is still there";
    EXPECT_EQ(hl::pixel(800, 700), kBlack) << "inside the last ellipse";
}

TEST(Driftpad, CtrlUpRunsNoFrame) {
    // Not even the practice introduction is printed, so that belongs to the first frame played and
    // not to start-up.
    const Play p = play(1000, [](int) { return Keys{false}; });
    EXPECT_EQ(p.result.out, "");
    EXPECT_EQ(p.count(Op::ellipse), 0);
    EXPECT_EQ(p.result.time, 0);
}

TEST(Driftpad, ShiftInTheFirstFrameSkipsPractice) {
    const Play p = play(3, [](int pass) { return shiftAt(pass, {0}); });
    // The practice text is missing because Shift is handled before the introduction. The level
    // rise takes 300 ms on top of the 10 ms that each of the three passes takes.
    EXPECT_EQ(p.result.out, kLevelUp + kFigureEight);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(p.result.time, 300 + 3 * 10);
}

TEST(Driftpad, LevelIntroductionsAndWallBars) {
    const Play p = play(5, [](int pass) { return shiftAt(pass, {2, 4}); });
    EXPECT_EQ(p.result.out, kPractice + kLevelUp + kFigureEight + kLevelUp + kWalls);
    EXPECT_EQ(level, 2);
    // Bars: columns 40..49 and 950..959, green outline, dark red inside.
    for (int y : {0, 999})
        for (int x : {40, 45, 49, 950, 955, 959}) EXPECT_EQ(hl::pixel(x, y), kGreen) << x << "," << y;
    for (int y : {1, 300, 998}) {
        for (int x : {40, 49, 950, 959}) EXPECT_EQ(hl::pixel(x, y), kGreen) << x << "," << y;
        for (int x : {41, 48, 951, 958}) EXPECT_EQ(hl::pixel(x, y), kDarkRed) << x << "," << y;
        for (int x : {39, 50, 949, 960}) EXPECT_EQ(hl::pixel(x, y), kBlack) << x << "," << y;
    }
}

TEST(Driftpad, CountdownRuns2401FramesAndLeavesNoText) {
    const int intoLevel2 = 2;  // Shift in passes 0 and 1: pass 1 is level 2's first frame
    const Play p = play(intoLevel2 + 2401 + 100, [](int pass) { return shiftAt(pass, {0, 1}); });
    const auto texts = p.texts();
    // Even entries are the drawn texts and odd ones their erasing, which is why shown() steps by
    // two. 60 appears once and 59 down to 0 forty times each: 1 + 60 * 40 = 2401 frames.
    ASSERT_EQ(texts.size(), 2u * 2401) << "each countdown frame draws its text, then erases it";
    auto shown = [&](int seconds) {
        int n = 0;
        const std::string wanted = countdown(seconds);
        for (std::size_t i = 0; i < texts.size(); i += 2) n += texts[i] == wanted;
        return n;
    };
    EXPECT_EQ(shown(60), 1);
    EXPECT_EQ(shown(59), 40);
    EXPECT_EQ(shown(0), 40);
    EXPECT_EQ(shown(-1), 0);
    // Time stands still after the countdown: no pauses in level 2 once it is over.
    EXPECT_EQ(p.result.time, 2 * 300 + 10 + 2401 * 10);

    // Draw in dark red, pause, erase in black, back to green.
    auto first = std::find_if(p.log.begin(), p.log.end(), [](const hl::Call& c) { return c.op == Op::text; });
    // Guards the indexing up to first[4]; first[-1] is there because the window set-up comes
    // before any text.
    ASSERT_GE(p.log.end() - first, 5);
    const hl::Call& before = first[-1];
    EXPECT_EQ(before.op, Op::setOutline);
    EXPECT_EQ(before.a[0], double(kDarkRed));
    EXPECT_EQ(first[0].a[0], 500.0);
    EXPECT_EQ(first[0].a[1], 900.0);
    EXPECT_EQ(first[1].op, Op::sleep);
    EXPECT_EQ(first[2].op, Op::setOutline);
    EXPECT_EQ(first[2].a[0], double(kBlack));
    EXPECT_EQ(first[3].op, Op::text);
    EXPECT_EQ(first[4].op, Op::setOutline);
    EXPECT_EQ(first[4].a[0], double(kGreen));

    for (int y = 880; y < 960; ++y)
        for (int x = 480; x < 940; ++x) ASSERT_EQ(hl::pixel(x, y), kBlack) << x << "," << y;
}

TEST(Driftpad, EnterWithoutCtrlClearsOnlyTheCanvas) {
    // Into level 2, 45 frames of countdown (60 once, 59 forty times, 58 four times), Enter with
    // Ctrl up, then one more frame: it shows 58 again, with no introduction.
    const Play p = play(2 + 45 + 2, [](int pass) {
        // The only pass with Ctrl up, so the clearing counted below must come from it.
        if (pass == 47) return Keys{false, false, true};
        return shiftAt(pass, {0, 1});
    });
    EXPECT_EQ(p.result.out, kLevelUp + kFigureEight + kLevelUp + kWalls);
    EXPECT_EQ(level, 2);
    // The last entry is the erasing of the last frame, which repeats the drawn string. 58 instead
    // of 60 shows that the restart left the countdown running.
    EXPECT_EQ(p.texts().back(), countdown(58));
    EXPECT_EQ(p.count(Op::clear), 1);
    for (int y = 0; y < 1000; y += 50) EXPECT_EQ(hl::pixel(45, y), kBlack) << "bars gone";
    // The frame after the restart draws the ellipse from (333, 333), unscaled size kept.
    const hl::Call* last = nullptr;
    for (const auto& c : p.log)
        if (c.op == Op::ellipse) last = &c;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::vector<double>(last->a, last->a + 4), (std::vector<double>{333, 333, 733, 533}));
}

// The counterpart of the test above: Enter has an effect only in a pass where Ctrl is up.
TEST(Driftpad, EnterWithCtrlDoesNothing) {
    const Play p = play(10, [](int) { return Keys{true, false, true}; });
    EXPECT_EQ(p.count(Op::clear), 0);
}

TEST(Driftpad, FreePlayHasNoPauses) {
    // The log is left out because 20,003 passes would fill it with calls, so count() and texts()
    // mean nothing here.
    const Play p = play(3 + 20000, [](int pass) { return shiftAt(pass, {0, 1, 2}); }, false);
    EXPECT_EQ(level, 3);
    // 920 ms in total, so the 20,000 passes of free play add nothing to the clock.
    EXPECT_EQ(p.result.time, 3 * 300 + 10 * 2) << "only the level rises and two countdown frames pause";
    // Ends with the level-up text alone: level 3 has no introduction, and the box leaving the
    // canvas brings no complaint.
    EXPECT_EQ(p.result.out, kLevelUp + kFigureEight + kLevelUp + kWalls + kLevelUp);
}
