// The core's window thread on the null platform, with no display: the fit to each screen, the
// turns a platform without threads gets from the program's kit calls and pauses, when a drawn
// change reaches the window, and the close question's protocol. Thread-less, everything runs on
// the test's thread and the null platform's clock, which only the test's steps move.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/kit.h"
#include "core/screenshot.h"
#include "core/window_thread.h"
#include "null/null_platform.h"
#include "png_read.h"

namespace dk = drawkit;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Null = dk::NullPlatform;

namespace {

constexpr int kWidth = 400, kHeight = 300;
const dk::Frame kFrame{2, 20, 4, 6};  // left, top, right, bottom: every side its own
// A desktop that tells the window's frame before it is shown, as Win32 does.
const dk::Screen kDesk{{0, 0, 1280, 1024}, kFrame, true, 1};
constexpr Clock::duration kTurnGap = 10ms;

Null::Config on(const dk::Screen& screen, std::optional<dk::Screen> onShow = std::nullopt, bool lends = false) {
    Null::Config config;
    config.screen = screen;
    config.onShow = onShow;
    config.lends = lends;
    return config;
}

// The core composes in its own picture, or in the pixels a window lends it.
constexpr bool kLends[] = {false, true};

// A window thread on its own null platform, opened for a kWidth x kHeight canvas; the kit goes
// back to its first state with it.
struct Loop {
    explicit Loop(Null::Config config = on(kDesk), bool centred = true) {
        dk::kit().reset();
        auto made = std::make_unique<Null>(std::move(config));
        platform = made.get();
        thread = std::make_unique<dk::WindowThread>(std::move(made));
        opened = thread->open(kWidth, kHeight, centred);
    }
    ~Loop() {
        thread.reset();
        dk::kit().reset();
        dk::kit().handoff.setWake(nullptr);
        dk::kit().handoff.setClock(Clock::now);
    }
    // The kit's calls as backend:: makes them: any operation but a pause, and a pause.
    void call() { thread->enter(false); }
    void sleep(int milliseconds) {
        thread->enter(true);
        thread->sleep(milliseconds);
    }
    // Moves the clock on by after, then makes a call: the first call since the open takes a
    // turn, and the clock is then where that turn ended.
    void callAfter(Clock::duration after) {
        platform->advance(after);
        call();
    }
    std::size_t turns() const { return platform->log().waits.size(); }

    Null* platform = nullptr;
    std::unique_ptr<dk::WindowThread> thread;
    bool opened = false;
};

Null::Event closeButton() {
    return [](dk::WindowEvents& e) { e.closeAsked(); };
}

Null::Event f12() {
    return [](dk::WindowEvents& e) {
        e.key(VK_F12, true);
        e.key(VK_F12, false);
    };
}

// A dense screen, where the window shows the canvas twice as large, and a small one, where it
// shows it shrunk (294 x 220).
const dk::Screen kDense{{0, 0, 1920, 1080}, kFrame, true, 2};
const dk::Screen kSmall{{10, 27, 300, 260}, kFrame, true, 1};

// The user's scale, DRAWKIT_SCALE, set to value, or unset for nullptr.
void setScale(const char* value) {
#ifdef _WIN32
    _putenv_s("DRAWKIT_SCALE", value ? value : "");  // an empty value unsets it
#else
    if (value)
        setenv("DRAWKIT_SCALE", value, 1);
    else
        unsetenv("DRAWKIT_SCALE");
#endif
}

// A new empty working folder, where F12 saves, for the test's life: in the system's folder of
// temporary files, under a name no other run has taken.
struct InFolder {
    InFolder() : before(std::filesystem::current_path()) {
        std::random_device random;
        for (int tries = 0; folder.empty() && tries < 100; ++tries) {
            const auto name = std::filesystem::temp_directory_path() / ("window_thread_test." + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(name, error)) folder = name.string();
        }
        if (!folder.empty()) std::filesystem::current_path(folder);
    }
    ~InFolder() {
        std::filesystem::current_path(before);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    // The picture saved since the last call, read back: empty when none or more than one.
    pngtest::Image saved() {
        std::vector<std::string> added;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("null-", 0) == 0 && seen.insert(name).second) added.push_back(name);
        }
        return added.size() == 1 ? pngtest::read(folder + "/" + added[0]) : pngtest::Image{};
    }
    // The kit's canvas and console as they are now, as the headless kit saves them.
    static pngtest::Image now(bool cursor) {
        std::string error;
        if (!dk::saveShown(dk::kit(), cursor, "now.png", error)) ADD_FAILURE() << error;
        return pngtest::read("now.png");
    }

    std::filesystem::path before;
    std::string folder;
    std::set<std::string> seen;
};

}  // namespace

namespace drawkit {
bool operator==(const Null::Present& a, const Null::Present& b) { return a.first == b.first && a.last == b.last; }
void PrintTo(const Null::Present& p, std::ostream* os) { *os << "rows " << p.first << " to " << p.last; }
}  // namespace drawkit

TEST(WindowThread, FitsTheWindowToTheScreen) {
    struct Case {
        const char* name;
        dk::Screen screen;
        std::optional<dk::Screen> onShow;
        const char* scale;  // DRAWKIT_SCALE
        bool centred;
        std::vector<std::string> calls;
    };
    const dk::Screen unframed{{0, 0, 1280, 1024}, {}, false, 1};
    const Case cases[] = {
        {"density 1", kDesk, {}, nullptr, true, {"start 400x300 centred", "resize 400x300 at 439,369", "show"}},
        {"density 2", {{0, 0, 1920, 1080}, kFrame, true, 2}, {}, nullptr, true,
         {"start 400x300 centred", "resize 800x600 at 559,247", "show"}},
        {"density 3 with room for 2", {{0, 0, 1600, 900}, kFrame, true, 3}, {}, nullptr, true,
         {"start 400x300 centred", "resize 800x600 at 399,157", "show"}},
        {"a screen too small, beside a panel", {{10, 27, 300, 260}, kFrame, true, 1}, {}, nullptr, true,
         {"start 400x300 centred", "resize 294x220 at 12,54", "show"}},
        {"the frame known once shown", unframed, kDesk, nullptr, true,
         {"start 400x300 centred", "resize 400x300 at 440,362", "show", "resize 400x300 at 439,369"}},
        {"the frame known once shown leaves too little room", {{0, 0, 1280, 310}, {}, false, 1},
         dk::Screen{{0, 0, 1280, 310}, kFrame, true, 1}, nullptr, true,
         {"start 400x300 centred", "resize 400x300 at 440,5", "show", "resize 378x284 at 450,20"}},
        {"no screen known, dense", {{}, {}, false, 2}, {}, nullptr, true,
         {"start 400x300 centred", "resize 400x300", "show"}},
        {"the user's scale on a dense screen", {{0, 0, 1920, 1080}, kFrame, true, 2}, {}, "0.5", true,
         {"start 400x300 centred", "resize 200x150 at 859,472", "show"}},
        {"the user's scale past the screen keeps the title bar on it", {{0, 0, 500, 400}, kFrame, true, 1}, {}, "1.5",
         true, {"start 400x300 centred", "resize 600x450 at 2,20", "show"}},
        {"an unknown factor is ignored", kDesk, {}, "9", true,
         {"start 400x300 centred", "resize 400x300 at 439,369", "show"}},
        {"not centred: the window system places it", kDesk, {}, nullptr, false,
         {"start 400x300", "resize 400x300", "show"}},
    };
    for (const bool lends : kLends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lends ? ", lent pixels" : ""));
            setScale(c.scale);
            Loop loop(on(c.screen, c.onShow, lends), c.centred);
            setScale(nullptr);
            ASSERT_TRUE(loop.opened);
            EXPECT_EQ(loop.platform->log().calls, c.calls);
            // The first repaint draws the whole window, at the size it was given last.
            loop.call();
            int width = 0, height = 0;
            loop.platform->picture(width, height);
            const Null::Log log = loop.platform->log();
            ASSERT_FALSE(log.presents.empty());
            EXPECT_EQ(log.presents.back(), (Null::Present{0, height}));
            const auto resized = std::find_if(log.calls.rbegin(), log.calls.rend(),
                                              [](const std::string& call) { return call.rfind("resize ", 0) == 0; });
            ASSERT_NE(resized, log.calls.rend());
            EXPECT_EQ(resized->rfind("resize " + std::to_string(width) + "x" + std::to_string(height), 0), 0u)
                << *resized << " but shows " << width << "x" << height;
        }
    }
}

TEST(WindowThread, FollowsTheScreen) {
    // One window, its screen changing under it: each change's fit, if any, and whether the next
    // repaint draws the whole window, as it must after a new size.
    struct Step {
        const char* name;
        dk::Screen screen;
        const char* resize;  // null: none
        int height;          // the window's, once fitted
        bool whole;
    };
    const Step steps[] = {
        {"to a dense screen", {{0, 0, 1920, 1080}, kFrame, true, 2}, "resize 800x600 at 559,247", 600, true},
        {"nothing changed", {{0, 0, 1920, 1080}, kFrame, true, 2}, nullptr, 600, false},
        {"moved along", {{1920, 0, 1920, 1080}, kFrame, true, 2}, "resize 800x600 at 2479,247", 600, false},
        {"the frame not yet known", {{0, 0, 1280, 1024}, {}, false, 1}, nullptr, 600, false},
        {"back to density 1", kDesk, "resize 400x300 at 439,369", 300, true},
    };
    Loop loop;
    ASSERT_TRUE(loop.opened);
    loop.call();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const Null::Log before = loop.platform->log();
        loop.platform->post([&loop, &s](dk::WindowEvents& e) {
            loop.platform->setScreen(s.screen);
            e.screenChanged();
        });
        loop.callAfter(kTurnGap);
        const Null::Log log = loop.platform->log();
        if (s.resize) {
            ASSERT_EQ(log.calls.size(), before.calls.size() + 1);
            EXPECT_EQ(log.calls.back(), s.resize);
        } else {
            EXPECT_EQ(log.calls.size(), before.calls.size()) << log.calls.back();
        }
        const std::vector<Null::Present> added(log.presents.begin() + before.presents.size(), log.presents.end());
        const bool whole = std::find(added.begin(), added.end(), Null::Present{0, s.height}) != added.end();
        EXPECT_EQ(whole, s.whole);
    }
}

TEST(WindowThread, AWindowThatCannotStart) {
    Null::Config config = on(kDesk);
    config.startError = "no display here";
    testing::internal::CaptureStderr();
    Loop loop(config);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loop.opened);
    EXPECT_NE(said.find("no display here"), std::string::npos) << said;
    EXPECT_EQ(loop.platform->log().calls, std::vector<std::string>{"start 400x300 centred"});
    EXPECT_EQ(dk::kit().handoff.canvas(), nullptr);
}

// A platform without threads gets its turns from the program's kit calls: one that does not wait
// once kTurnGap has passed since the last, whatever the call, pauses of no length included.
TEST(WindowThread, AThreadlessTurnComesEvery10msOfKitCalls) {
    struct Case {
        const char* name;
        Clock::duration after;  // since the last turn ended
        void (*call)(Loop&);
        bool turns;
    };
    const auto any = [](Loop& l) { l.call(); };
    const auto sleep0 = [](Loop& l) { l.sleep(0); };
    const auto sleepNegative = [](Loop& l) { l.sleep(-5); };
    const auto pauseEntry = [](Loop& l) { l.thread->enter(true); };
    const Case cases[] = {
        {"a kit call after 10 ms", kTurnGap, any, true},
        {"a kit call just before", kTurnGap - 1us, any, false},
        {"a kit call long after", 1s, any, true},
        {"sleep(0) after 10 ms", kTurnGap, sleep0, true},
        {"sleep(0) just before", kTurnGap - 1us, sleep0, false},
        {"sleep(-5) after 10 ms", kTurnGap, sleepNegative, true},
        {"sleep(-5) just before", kTurnGap - 1us, sleepNegative, false},
        // A pause takes its turns in its own wait, after its entry.
        {"a pause's entry", kTurnGap, pauseEntry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop;
        ASSERT_TRUE(loop.opened);
        loop.call();
        ASSERT_EQ(loop.turns(), 1u) << "the first call after the open";
        loop.platform->advance(c.after);
        c.call(loop);
        EXPECT_EQ(loop.turns(), c.turns ? 2u : 1u);
        const Null::Log log = loop.platform->log();
        if (c.turns) {
            EXPECT_EQ(log.waits.back().timeout, Clock::duration::zero()) << "a call's turn never waits";
        }
    }
}

TEST(WindowThread, AProgramThatNeverPausesGetsATurnEvery10ms) {
    constexpr Clock::duration step = 100us;
    Loop loop;
    ASSERT_TRUE(loop.opened);
    for (int i = 0; i < 3000; ++i) {
        loop.platform->advance(step);
        if (i % 3 == 0)
            loop.call();
        else
            loop.sleep(i % 3 == 1 ? 0 : -1);
    }
    const Null::Log log = loop.platform->log();
    ASSERT_GE(log.waits.size(), 25u);
    for (std::size_t i = 1; i < log.waits.size(); ++i) {
        const Clock::duration gap = log.waits[i].at - log.waits[i - 1].at;
        EXPECT_GE(gap, kTurnGap) << "turn " << i;
        EXPECT_LE(gap, kTurnGap + step + Null::kTurn) << "turn " << i;
    }
}

// A pause is turns until its end, each wait no longer than what is left of it and none of no
// length (a turn that only yields hands the page a task, which may hold it for long); on a
// platform whose waits keep time it ends at its end, never before, never after.
TEST(WindowThread, AThreadlessPauseIsTurnsUntilItsEnd) {
    struct Case {
        const char* name;
        int milliseconds;
        bool rest;  // the key polls' rest, not the program's sleep
    };
    const Case cases[] = {{"sleep(1)", 1, false},     {"sleep(15)", 15, false},
                          {"sleep(300), past blinks and idle waits", 300, false},
                          {"a rest of 4 ms", 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop;
        ASSERT_TRUE(loop.opened);
        loop.call();
        const std::size_t before = loop.turns();
        const Clock::time_point began = loop.platform->now();
        const Clock::time_point end = began + std::chrono::milliseconds(c.milliseconds);
        if (c.rest)
            loop.thread->rest(c.milliseconds);
        else
            loop.sleep(c.milliseconds);
        const Clock::time_point ended = loop.platform->now();
        EXPECT_EQ(ended, end);
        const Null::Log log = loop.platform->log();
        ASSERT_GT(log.waits.size(), before);
        for (std::size_t i = before; i < log.waits.size(); ++i) {
            EXPECT_LE(log.waits[i].at + log.waits[i].timeout, end) << "wait " << i - before;
            EXPECT_GT(log.waits[i].timeout, Clock::duration::zero()) << "wait " << i - before;
        }
    }
}

// What the program draws reaches the window at a turn once it is kFollow old (so a frame is
// not shown half drawn), and at once when the program pauses; all on the platform's clock.
TEST(WindowThread, ADrawnChangeIsShownAtItsFollowTimeOrItsPause) {
    struct Case {
        const char* name;
        Clock::duration drawnAfter;  // the last turn, when the change is drawn
        bool pauses;                 // then sleep(1); else a kit call 10 ms after that turn
        bool shownAtOnce;            // by the end of that; else only at the turn after
    };
    const Case cases[] = {
        {"drawn just after a turn, old enough at the next", 0ms, false, true},
        {"drawn 5 ms before a turn, too young for it", 5ms, false, false},
        {"drawn just before a pause", 5ms, true, true},
    };
    constexpr int x = 300, y = 200;  // away from the console's cursor mark
    constexpr dk::Colour colour = 0x3366CC;
    for (const bool lends : kLends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lends ? ", lent pixels" : ""));
            Loop loop(on(kDesk, std::nullopt, lends));
            ASSERT_TRUE(loop.opened);
            loop.call();
            const auto shown = [&] {
                int width = 0, height = 0;
                const std::vector<std::uint32_t> picture = loop.platform->picture(width, height);
                const dk::Canvas& canvas = *dk::kit().handoff.canvas();
                return picture[std::size_t(y) * width + x] == canvas.pixels()[std::size_t(y) * canvas.stride() + x];
            };
            const dk::Canvas& canvas = *dk::kit().handoff.canvas();
            const std::uint32_t before = canvas.pixels()[std::size_t(y) * canvas.stride() + x];
            loop.platform->advance(c.drawnAfter);
            dk::kit().handoff.draw(y, y + 1, [](dk::Canvas& target) { target.setPixel(x, y, colour); });
            ASSERT_NE(canvas.pixels()[std::size_t(y) * canvas.stride() + x], before);
            ASSERT_FALSE(shown());
            if (c.pauses) {
                loop.thread->enter(true);
                dk::kit().handoff.pausing();
                loop.thread->sleep(1);
            } else {
                loop.callAfter(kTurnGap - c.drawnAfter);
            }
            EXPECT_EQ(shown(), c.shownAtOnce);
            loop.callAfter(kTurnGap);
            EXPECT_TRUE(shown()) << "at the turn after";
        }
    }
}

// F12 saves what the window shows: the canvas and console as the last repaint composed them, at
// the canvas's size, not what the program drew or printed since (on Win32 it sees the key down
// before the window's message comes, and may answer it). Each change comes after a repaint and
// before the turn whose wait hands on the key, and that turn's repaint shows it; the next F12
// saves it.
TEST(WindowThread, F12SavesWhatTheWindowShowsNotWhatCameSince) {
    constexpr int x = 300, y = 200;  // away from the console's text and cursor mark
    struct Change {
        const char* name;
        void (*make)();
        Clock::duration shownAfter;  // the turn that hands on the key, then shows the change
        bool cursorAfter;            // the cursor mark shown after it (before it: shown)
    };
    const Change changes[] = {
        {"a pixel drawn",
         [] { dk::kit().handoff.draw(y, y + 1, [](dk::Canvas& canvas) { canvas.setPixel(x, y, 0x3366CC); }); },
         kTurnGap, true},
        {"a line printed", [] { dk::kit().writeConsole("F12 1\n", 6); }, kTurnGap, true},
        {"the cursor mark's blink", [] {}, 130ms, false},
    };
    struct Shown {
        const char* name;
        dk::Screen screen;
        bool scaled;
    };
    const Shown sizes[] = {
        {"at the canvas's size", kDesk, false}, {"twice as large", kDense, true}, {"shrunk", kSmall, true}};
    for (const bool lends : kLends) {
        for (const Shown& size : sizes) {
            for (const Change& c : changes) {
                SCOPED_TRACE(std::string(c.name) + ", shown " + size.name + (lends ? ", lent pixels" : ""));
                InFolder folder;
                ASSERT_FALSE(folder.folder.empty());
                Loop loop(on(size.screen, std::nullopt, lends));
                ASSERT_TRUE(loop.opened);
                loop.call();  // the first repaint, the cursor mark on
                const pngtest::Image before = InFolder::now(true);
                if (!size.scaled) {
                    int width = 0, height = 0;
                    std::vector<std::uint32_t> shown = loop.platform->picture(width, height);
                    for (std::uint32_t& p : shown) p &= 0xFFFFFF;
                    ASSERT_EQ(shown, before.pixels) << "the window shows the canvas and console as they are";
                }
                c.make();
                const pngtest::Image after = InFolder::now(c.cursorAfter);
                ASSERT_NE(before.pixels, after.pixels);

                loop.platform->post(f12());
                loop.callAfter(c.shownAfter);
                const pngtest::Image first = folder.saved();
                EXPECT_EQ((std::pair{first.width, first.height}), (std::pair{kWidth, kHeight}));
                EXPECT_TRUE(first.pixels == before.pixels) << "the file holds what the window showed";

                loop.platform->post(f12());
                loop.callAfter(kTurnGap);
                EXPECT_TRUE(folder.saved().pixels == after.pixels) << "the file holds the change once shown";
                EXPECT_EQ(dk::kit().keys.query(VK_F12), 0x0001) << "F12 still counts as a key";
            }
        }
    }
}

// F12 at a new size before any repaint at it, whose picture the window does not show yet: the
// picture is composed first, and saved.
TEST(WindowThread, F12BeforeANewSizeIsShownSavesItsFirstPicture) {
    struct Case {
        const char* name;
        dk::Screen from, to;
    };
    const Case cases[] = {{"to twice as large", kDesk, kDense}, {"back to the canvas's size", kDense, kDesk}};
    for (const bool lends : kLends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lends ? ", lent pixels" : ""));
            InFolder folder;
            ASSERT_FALSE(folder.folder.empty());
            Loop loop(on(c.from, std::nullopt, lends));
            ASSERT_TRUE(loop.opened);
            loop.call();
            dk::kit().handoff.draw(250, 251, [](dk::Canvas& canvas) { canvas.setPixel(10, 250, 0x3366CC); });
            const pngtest::Image now = InFolder::now(true);
            loop.platform->post([&loop, &c](dk::WindowEvents& e) {
                loop.platform->setScreen(c.to);
                e.screenChanged();
                f12()(e);
            });
            loop.callAfter(kTurnGap);
            EXPECT_TRUE(folder.saved().pixels == now.pixels);
        }
    }
}

// Cancel: the program goes on where it was, the window drawn whole again, with every key up and
// nothing the user did during the question kept; a further request while it was open was the
// same one, and the next request asks again.
TEST(WindowThread, CancelLeavesTheProgramRunning) {
    struct Case {
        const char* name;
        Null::Event during;
    };
    const Case cases[] = {
        {"nothing", nullptr},
        {"the close button again", closeButton()},
        {"a key", [](dk::WindowEvents& e) { e.key(VK_RETURN, true); }},
        {"typing and the wheel",
         [](dk::WindowEvents& e) {
             e.typed(U'x');
             e.wheel(2);
         }},
        {"the close button twice and a key",
         [](dk::WindowEvents& e) {
             e.closeAsked();
             e.key(VK_RETURN, true);
             e.closeAsked();
         }},
    };
    for (const bool lends : kLends) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lends ? ", lent pixels" : ""));
            Loop loop(on(kDesk, std::nullopt, lends));
            ASSERT_TRUE(loop.opened);
            loop.call();
            loop.platform->post([](dk::WindowEvents& e) { e.key(VK_SPACE, true); });
            loop.callAfter(kTurnGap);
            ASSERT_EQ(dk::kit().keys.query(VK_SPACE), 0x8001) << "held before the question";
            loop.platform->reply({dk::Answer::cancel, "", c.during});
            loop.platform->post(closeButton());
            const std::size_t presented = loop.platform->log().presents.size();
            loop.callAfter(kTurnGap);
            Null::Log log = loop.platform->log();
            EXPECT_EQ(log.questions, 1);
            EXPECT_EQ(log.answers, std::vector<dk::Answer>{dk::Answer::cancel});
            ASSERT_GT(log.presents.size(), presented);
            EXPECT_EQ(log.presents.back(), (Null::Present{0, kHeight})) << "the whole window again";
            EXPECT_EQ(dk::kit().keys.query(VK_SPACE), 0);
            EXPECT_EQ(dk::kit().keys.query(VK_RETURN), 0);
            EXPECT_EQ(dk::kit().typed.pop(), 0);
            EXPECT_EQ(dk::kit().wheel.take(), 0);
            for (int i = 0; i < 3; ++i) loop.callAfter(kTurnGap);
            EXPECT_EQ(loop.platform->log().questions, 1) << "a request while asking is the same one";

            loop.platform->reply({dk::Answer::cancel, "", nullptr});
            loop.platform->post(closeButton());
            loop.callAfter(kTurnGap);
            log = loop.platform->log();
            EXPECT_EQ(log.questions, 2) << "the next request asks again";
            EXPECT_EQ(log.answers, (std::vector<dk::Answer>{dk::Answer::cancel, dk::Answer::cancel}));
        }
    }
}

// The question is asked in the turn whose wait handed on the request, inside the program's kit
// call, never sooner: a call before kTurnGap has passed asks nothing.
TEST(WindowThread, TheQuestionComesWithTheTurn) {
    Loop loop;
    ASSERT_TRUE(loop.opened);
    loop.call();
    loop.platform->reply({dk::Answer::cancel, "", nullptr});
    loop.platform->post(closeButton());
    loop.callAfter(kTurnGap - 1us);
    EXPECT_EQ(loop.platform->log().questions, 0);
    loop.platform->advance(1us);
    loop.sleep(0);
    EXPECT_EQ(loop.platform->log().questions, 1);
}

// OK ends the process with 0, a question that cannot be asked with 1 and the reason; each in a
// child process of its own.
TEST(WindowThreadDeathTest, TheAnswerEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Null::Reply reply;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"OK", {dk::Answer::ok, "", nullptr}, 0, ""},
        {"OK while the close button is pressed again", {dk::Answer::ok, "", closeButton()}, 0, ""},
        {"failed", {dk::Answer::failed, "no dialog here", nullptr}, 1,
         "cannot ask to confirm the close \\(no dialog here\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Loop loop;
                loop.call();
                loop.platform->reply(c.reply);
                loop.platform->post(closeButton());
                loop.callAfter(kTurnGap);
                std::fputs("the program went on\n", stderr);
                std::_Exit(7);
            },
            testing::ExitedWithCode(c.code), c.said);
    }
}

// At exit, with the window thread of its own inside the question: the exit cancels the question,
// takes no answer and finds the window thread parked where the question returned, no further
// pass made. In a child process, which ends with 7 when all of that held.
TEST(WindowThreadDeathTest, AnExitEndsTheQuestionUnanswered) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Null::Config config = on(kDesk);
            config.threaded = true;
            Loop loop(config);
            std::string wrong;
            if (!loop.opened) wrong += "not opened; ";
            loop.platform->post(closeButton());
            if (!loop.platform->awaitQuestions(1)) wrong += "never asked; ";
            const Null::Log asking = loop.platform->log();
            loop.thread->park();  // as the exit's handler does
            const Null::Log after = loop.platform->log();
            if (!after.cancelAsked) wrong += "the question not cancelled; ";
            if (after.answers != std::vector<dk::Answer>{dk::Answer::cancelled}) wrong += "answered otherwise; ";
            if (after.waits.size() != asking.waits.size() || after.presents.size() != asking.presents.size())
                wrong += "the window thread went on after the question; ";
            std::fputs(wrong.c_str(), stderr);
            std::_Exit(wrong.empty() ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}
