// The hand-off between the drawing thread and the window thread: which rows a repaint copies,
// when a change wakes the waiting window thread, when it is shown, and that continuous drawing
// or a storm of pauses neither loses the window nor floods it with repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "drawkit/headless.h"
#include "core/handoff.h"
#include "core/kit.h"

namespace dk = drawkit;
using Clock = dk::Handoff::Clock;
using std::chrono::milliseconds;
constexpr Clock::duration kGap = dk::Handoff::kPauseGap, kFollow = dk::Handoff::kFollow;

namespace {

// A canvas of plain memory whose rows can be told apart: row y holds the value fill + y.
class MemoryCanvas final : public dk::Canvas {
  public:
    MemoryCanvas(int width, int height) : Canvas(width, height), pixels_(std::size_t(width) * height) {}
    void rectangle(const dk::Box&, const dk::Pen&, dk::Colour) override {}
    void ellipse(const dk::Box&, const dk::Pen&, dk::Colour) override {}
    void polygon(const dk::Point*, int, const dk::Pen&, dk::Colour) override {}
    void path(const dk::PathPoint*, int, const dk::Pen&, dk::Colour) override {}
    void polyline(const dk::PathPoint*, int, const dk::Pen&) override {}
    void arc(const dk::Arc&, const dk::Pen&) override {}
    void pie(const dk::Arc&, const dk::Pen&, dk::Colour) override {}
    void setPixel(int, int, dk::Colour) override {}
    void text(int, int, const char*, dk::Colour) override {}
    void setTextSize(double) override {}
    dk::Size textBox(const char*) override { return {0, 0}; }
    void clear(dk::Colour fill) override {
        for (int y = 0; y < height(); ++y) std::fill_n(&pixels_[std::size_t(y) * width()], width(), fill + y);
    }
    const std::uint32_t* pixels() const override { return pixels_.data(); }
    int stride() const override { return width(); }
    std::uint32_t* writable() override { return pixels_.data(); }
    void wrote(const dk::Box&) override {}

  private:
    std::vector<std::uint32_t> pixels_;
};

struct Fixture {
    dk::Handoff handoff;
    std::atomic<int> wakes{0};
    Fixture() {
        handoff.install(std::make_unique<MemoryCanvas>(8, 100));
        handoff.setWake([this] { ++wakes; });
    }
    void draw(int top, int bottom, dk::Colour fill = 1000) {
        handoff.draw(top, bottom, [fill](dk::Canvas& c) { c.clear(fill); });
    }
    // Draws rows top .. bottom-1 and checks that the change is due at its follow time, not sooner.
    void expectShownAtItsFollowTime(int top, int bottom, dk::Colour fill) {
        const auto drawn = Clock::now();
        draw(top, bottom, fill);
        const auto after = Clock::now();
        EXPECT_FALSE(handoff.due(drawn + dk::Handoff::kFollow - milliseconds(1), false));
        EXPECT_TRUE(handoff.due(after + dk::Handoff::kFollow, false));
    }
    // One repaint as a window thread makes it; returns the rows copied.
    dk::Handoff::Rows repaint(Clock::time_point now, std::vector<std::uint32_t>& frame, dk::Handoff::Rows also = {}) {
        handoff.painted(now);
        handoff.beginRepaint();
        return handoff.copyRows(frame.data(), 8, also);
    }
};

}  // namespace

TEST(Handoff, CopiesTheChangedRowsAndTheAskedOnesOnly) {
    Fixture f;
    std::vector<std::uint32_t> frame(8 * 100, 7);
    const auto t = Clock::now();
    f.draw(-5, 10);  // clamped to the canvas
    f.draw(30, 40);
    dk::Handoff::Rows rows = f.repaint(t, frame, {50, 52});
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 52) << "the changed rows widened by the asked ones";
    EXPECT_EQ(frame[0], 1000u);
    EXPECT_EQ(frame[8 * 51 + 7], 1051u) << "row 51, last column";
    EXPECT_EQ(frame[8 * 52], 7u) << "row 52 not copied";

    rows = f.repaint(t + milliseconds(10), frame);
    EXPECT_GE(rows.first, rows.last) << "nothing changed since";
    f.draw(90, 200);
    rows = f.repaint(t + milliseconds(20), frame);
    EXPECT_EQ(rows.first, 90);
    EXPECT_EQ(rows.last, 100);
}

// The protocol step by step, as both threads interleave; each row is one step.
TEST(Handoff, AChangeIsEitherSeenOrWakesTheWaitingWindowThread) {
    Fixture f;
    std::vector<std::uint32_t> frame(8 * 100);
    const auto limit = milliseconds(250);
    auto t = Clock::now();

    // Nothing pending: the window thread may wait the whole limit; a change wakes it.
    EXPECT_EQ(f.handoff.beginWait(t, limit), limit);
    f.draw(0, 1);
    EXPECT_EQ(f.wakes, 1);
    f.draw(0, 1);
    EXPECT_EQ(f.wakes, 1) << "one wake-up per wait is enough";
    f.handoff.endWait();
    t += milliseconds(20);
    ASSERT_TRUE(f.handoff.due(t, false));
    f.repaint(t, frame);

    // A change while the window thread is busy wakes nobody, but its next wait does not wait
    // long: this change's follow time is over by the repaint's clock, so it is held for the
    // gap after a repaint only.
    f.draw(0, 1);
    EXPECT_EQ(f.wakes, 1);
    const Clock::duration held = f.handoff.beginWait(t + milliseconds(1), limit);
    EXPECT_GT(held, Clock::duration::zero());
    EXPECT_LE(held, kGap - milliseconds(1)) << "until the end of the gap";
    f.handoff.endWait();
    EXPECT_FALSE(f.handoff.due(t + milliseconds(1), false)) << "within the gap";
    EXPECT_FALSE(f.handoff.due(t + kGap - milliseconds(1), false)) << "within the gap";
    t += kGap;
    ASSERT_TRUE(f.handoff.due(t, false));
    f.repaint(t, frame);

    // Shown, and waiting again: the next change must wake it again, however the earlier changes
    // left the flags.
    EXPECT_EQ(f.handoff.beginWait(t, limit), limit);
    f.draw(0, 1);
    EXPECT_EQ(f.wakes, 2) << "a wake-up lost: the window would stand still for the whole limit";
    f.handoff.endWait();

    // Something other than the canvas changes: the same.
    t += milliseconds(20);
    f.repaint(t, frame);
    EXPECT_EQ(f.handoff.beginWait(t, limit), limit);
    f.handoff.changed();
    EXPECT_EQ(f.wakes, 3);
    f.handoff.endWait();
    EXPECT_TRUE(f.handoff.due(t + milliseconds(20), false));
}

TEST(Handoff, APauseIsShownAtOnceButNotMoreOftenThanItsGap) {
    Fixture f;
    std::vector<std::uint32_t> frame(8 * 100);
    auto t = Clock::now();
    f.repaint(t, frame);
    EXPECT_EQ(f.handoff.beginWait(t, milliseconds(250)), milliseconds(250));
    f.draw(0, 1);
    f.handoff.pausing();
    EXPECT_EQ(f.wakes, 2) << "the pause wakes the waiting window thread itself";
    f.handoff.endWait();
    const auto soon = t + milliseconds(1);
    EXPECT_FALSE(f.handoff.due(soon, false)) << "the previous repaint is 1 ms old";
    EXPECT_LE(f.handoff.beginWait(soon, milliseconds(250)), kGap - milliseconds(1)) << "until the pause gap ends";
    f.handoff.endWait();
    EXPECT_TRUE(f.handoff.due(t + kGap, false));
    EXPECT_TRUE(f.handoff.due(soon, true)) << "the backend's own reason repaints at once";

    // The same drawing with no pause waits for its follow time: a pause is shown sooner.
    f.repaint(Clock::now(), frame);
    f.expectShownAtItsFollowTime(0, 1, 1000);
}

// After a pause, the first change of the next frame (a clear, say) starts the follow clock
// instead of a repaint, so that a frame drawn within the follow time is shown whole, at its
// pause; a frame drawn and then left alone is shown once its follow time is over.
TEST(Handoff, AFrameDrawnAfterAPauseIsShownWholeAtItsPause) {
    Fixture f;
    std::vector<std::uint32_t> frame(8 * 100);
    f.repaint(Clock::now() - milliseconds(50), frame);  // the previous frame, at its pause
    EXPECT_EQ(f.handoff.beginWait(Clock::now(), milliseconds(250)), milliseconds(250));
    const auto cleared = Clock::now();
    f.draw(0, 100, 7);
    EXPECT_EQ(f.wakes, 1) << "the waiting window thread looks at once, to time the change";
    f.handoff.endWait();
    EXPECT_FALSE(f.handoff.due(cleared + dk::Handoff::kFollow - milliseconds(1), false)) << "half drawn";
    EXPECT_TRUE(f.handoff.holding(cleared + dk::Handoff::kFollow - milliseconds(1)));
    const Clock::duration wait = f.handoff.beginWait(Clock::now(), milliseconds(250));
    EXPECT_GT(wait, Clock::duration::zero());
    EXPECT_LE(wait, dk::Handoff::kFollow) << "but no longer than its follow time";
    for (int bar = 0; bar < 10; ++bar) f.draw(bar * 10, bar * 10 + 3, 2000);
    EXPECT_EQ(f.wakes, 1) << "the rest of the frame wakes nobody";
    f.handoff.pausing();
    EXPECT_EQ(f.wakes, 2) << "its pause does";
    f.handoff.endWait();
    const auto paused = Clock::now();
    ASSERT_TRUE(f.handoff.due(paused, false)) << "the whole frame, at its pause";
    EXPECT_FALSE(f.handoff.holding(paused));
    const dk::Handoff::Rows rows = f.repaint(paused, frame);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 100);
    EXPECT_EQ(frame[8 * 90], 2000u + 90) << "the last bar is there";

    // Drawn and left: shown at its follow time, not sooner.
    f.expectShownAtItsFollowTime(40, 50, 3000);
}

// A loop of one small drawing and a pause of 0 ms: while the window thread waits for the pause
// gap to end, neither the drawings nor the pauses wake it again.
TEST(Handoff, ALoopOfShortPausesWakesTheWindowThreadOncePerRepaint) {
    Fixture f;
    std::vector<std::uint32_t> frame(8 * 100);
    for (int repaint = 0; repaint < 3; ++repaint) {
        const int before = f.wakes;
        f.repaint(Clock::now(), frame);
        f.handoff.beginWait(Clock::now(), milliseconds(250));
        for (int i = 0; i < 1000; ++i) {
            f.draw(i % 100, i % 100 + 1);
            f.handoff.pausing();
        }
        EXPECT_LE(f.wakes - before, 2) << "the first drawing and the first pause, of 1000 each";
        f.handoff.endWait();
    }
}

namespace {

// A window thread whose wait is a condition variable: it records when it repainted.
struct WindowThread {
    dk::Handoff& handoff;
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    std::atomic<bool> done{false};
    std::vector<Clock::time_point> repaints;
    std::thread thread;

    explicit WindowThread(dk::Handoff& h, Clock::duration limit) : handoff(h) {
        handoff.setWake([this] {
            std::lock_guard<std::mutex> lock(mutex);
            wake = true;
            woken.notify_one();
        });
        thread = std::thread([this, limit] {
            std::vector<std::uint32_t> frame(8 * 100);
            while (!done) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    woken.wait_for(lock, handoff.beginWait(Clock::now(), limit), [this] { return wake || done; });
                    wake = false;
                }
                handoff.endWait();
                const auto now = Clock::now();
                if (!handoff.due(now, false)) continue;
                handoff.painted(now);
                handoff.beginRepaint();
                handoff.copyRows(frame.data(), 8, {});
                repaints.push_back(now);
            }
        });
    }
    void stop() {
        done = true;
        handoff.setWake([] {});
        {
            std::lock_guard<std::mutex> lock(mutex);
            woken.notify_one();
        }
        thread.join();
    }
};

Clock::duration longestGap(const std::vector<Clock::time_point>& times) {
    Clock::duration longest{};
    for (std::size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
    return longest;
}

}  // namespace

TEST(Handoff, ContinuousDrawingIsFollowedWithoutLongStills) {
    dk::Handoff handoff;
    handoff.install(std::make_unique<MemoryCanvas>(8, 100));
    // With a lost wake-up the window thread would sleep the whole second.
    WindowThread window(handoff, std::chrono::seconds(1));
    const auto end = Clock::now() + milliseconds(1500);
    std::uint64_t draws = 0;
    while (Clock::now() < end) {
        handoff.draw(draws % 100, draws % 100 + 1, [](dk::Canvas& c) { c.clear(3); });
        ++draws;
    }
    window.stop();
    ASSERT_GT(window.repaints.size(), 10u);
    // The follow time is kFollow; a loaded machine can delay a thread, never by a whole second.
    EXPECT_LT(longestGap(window.repaints), milliseconds(500)) << window.repaints.size() << " repaints, " << draws << " draws";
}

TEST(Handoff, APauseWithEveryChangeTakenByARepaintLeavesTheWindowThreadAlone) {
    Fixture f;
    std::vector<std::uint32_t> frame(8 * 100);
    const auto t = Clock::now();
    f.draw(0, 1);
    f.handoff.pausing();
    f.handoff.pausing();  // its repaint has not begun: still forced
    EXPECT_TRUE(f.handoff.due(t + milliseconds(10), false));
    f.repaint(t + milliseconds(10), frame);
    EXPECT_EQ(f.handoff.beginWait(t + milliseconds(10), milliseconds(250)), milliseconds(250));
    const int before = f.wakes;
    f.handoff.pausing();
    EXPECT_EQ(f.wakes, before) << "the drawing was taken by the repaint: no wake-up";
    EXPECT_FALSE(f.handoff.due(t + milliseconds(20), false)) << "and no repaint";
    f.handoff.endWait();
    struct Case {
        const char* what;
        void (*change)(Fixture&);
    };
    const Case cases[] = {
        {"a drawing", [](Fixture& g) { g.draw(5, 6); }},
        {"another change", [](Fixture& g) { g.handoff.changed(); }},
    };
    auto painted = t + milliseconds(10);
    for (const Case& c : cases) {
        c.change(f);
        f.handoff.pausing();
        EXPECT_EQ(f.handoff.beginWait(painted + milliseconds(1), milliseconds(250)), kGap - milliseconds(1))
            << c.what << " is shown at the pause gap, not at its follow time";
        f.handoff.endWait();
        painted += kGap;
        f.repaint(painted, frame);
    }
}

TEST(Handoff, AStormOfPausesIsShownAtMostOncePerPauseGap) {
    dk::Handoff handoff;
    handoff.install(std::make_unique<MemoryCanvas>(8, 100));
    WindowThread window(handoff, milliseconds(250));
    const auto began = Clock::now();
    const auto end = began + milliseconds(600);
    int pauses = 0;
    while (Clock::now() < end) {
        handoff.draw(0, 1, [](dk::Canvas& c) { c.clear(3); });
        handoff.pausing();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ++pauses;
    }
    const auto elapsed = Clock::now() - began;
    window.stop();
    const auto most = 1 + elapsed / kGap;
    EXPECT_LE(std::int64_t(window.repaints.size()), most) << pauses << " pauses";
    EXPECT_GT(window.repaints.size(), 10u) << "and they are shown";
}

namespace {
int pauseMs = 0;
int drawThenPause() {
    dk::createWindow(40, 30);
    dk::rectangle(5, 5, 20, 20);
    dk::setFill(1);
    dk::sleep(pauseMs);
    dk::setFill(2);
    return 0;
}
}  // namespace

// The kit's sleep brings the window up to date: right after a repaint the program draws, and what
// it drew is due once the pause gap after that repaint is over, when it pauses (for any length,
// none included), where drawing alone waits for its follow time.
TEST(Handoff, TheKitsSleepAsksForTheWindowToCatchUp) {
    static_assert(kGap + milliseconds(1) < kFollow, "the moment looked at falls before the follow time");
    for (const int ms : {10, 0}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        pauseMs = ms;
        const auto shown = Clock::now();
        std::vector<std::uint32_t> frame(40 * 30);
        std::vector<std::pair<dk::Op, bool>> dueAt;  // at each operation's start
        dk::headless::Config config;
        config.onCall = [&](const dk::headless::Call& c) {
            dk::Handoff& h = dk::kit().handoff;
            if (c.op == dk::Op::rectangle) {  // the window thread repaints just then
                h.painted(shown);
                h.beginRepaint();
                h.copyRows(frame.data(), 40, {});
            }
            if (c.op != dk::Op::createWindow) dueAt.push_back({c.op, h.due(shown + kGap + milliseconds(1), false)});
        };
        dk::headless::run(drawThenPause, config);
        const std::vector<std::pair<dk::Op, bool>> expected = {
            {dk::Op::rectangle, false}, {dk::Op::setFill, false}, {dk::Op::sleep, false}, {dk::Op::setFill, true}};
        EXPECT_EQ(dueAt, expected);
    }
}
