// The kit's shared state under two threads at once, as the window thread and the stdout reader
// use it. Meant for ThreadSanitizer as much as for its own checks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/capture.h"
#include "drawkit/headless.h"
#include "core/gate.h"
#include "core/keys.h"
#include "core/kit.h"

namespace dk = drawkit;

// The window thread presses and releases while this thread polls VK_CONTROL, the code for either
// side's key, so each query has to combine two entries that are changing. A torn or mixed reading
// would show as a state outside the four allowed.
TEST(Threads, KeyTableWriterAndPoller) {
    dk::KeyTable keys;
    std::atomic<bool> done{false};
    // A plain int is enough: only the window thread writes it, and it is read after join().
    int presses = 0;
    std::thread window([&] {
        for (int i = 0; i < 20000; ++i) {
            keys.press(i % 2 ? VK_LCONTROL : VK_RCONTROL);
            ++presses;
            keys.release(i % 2 ? VK_LCONTROL : VK_RCONTROL);
            if (i % 1000 == 0) keys.releaseAll();
        }
        done = true;
    });
    int seen = 0;
    while (!done) {
        const std::uint16_t state = keys.query(VK_CONTROL);
        ASSERT_TRUE(state == 0 || state == 1 || state == 0x8000 || state == 0x8001) << state;
        seen += state & 1;
    }
    window.join();
    // The loop can see done before it has polled the last press, or may never run at all. This
    // query takes the press still waiting, so the count below is above 0 on any schedule, and the
    // query after it should find nothing.
    seen += keys.query(VK_CONTROL) & 1;
    EXPECT_GT(seen, 0);
    EXPECT_LE(seen, presses) << "a press is reported at most once";
    EXPECT_EQ(keys.query(VK_CONTROL), 0) << "every key ends up";
}

TEST(Threads, CloseGateHoldsThePasser) {
    dk::CloseGate gate;
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::thread program([&] {
        while (!done) {
            gate.pass();
            ++passes;
        }
    });
    for (int round = 0; round < 50; ++round) {
        gate.hold();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // lets a pass in flight end
        const int held = passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A pass let through before hold() may still be counted after held was read, hence the
        // allowance of one.
        EXPECT_LE(passes - held, 1) << "round " << round;
        gate.release();
        // Ten further passes show that release() set the program going again, so each round holds
        // a thread that is really running.
        const int released = passes;
        while (passes < released + 10) std::this_thread::yield();
    }
    // The last round ended with release(), so the program is not stuck in pass() and can reach its
    // check of done.
    done = true;
    program.join();
}

TEST(Threads, CaptureFinishedFromOtherThreadsKeepsOrder) {
    std::string seen;
    std::mutex seenMutex;
    dk::StdoutCapture capture;
    std::string error;
    ASSERT_TRUE(capture.start([&](const char* b, std::size_t n) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.append(b, n);
    }, dk::StdoutCapture::Echo::none, error)) << error;
    std::atomic<bool> done{false};
    // Two threads call finish() without pause while this one prints, so any output handed on
    // twice, lost or out of order breaks the exact comparison at the end.
    const auto finishAgainAndAgain = [&] {
        while (!done) capture.finish();
    };
    std::thread finisher(finishAgainAndAgain), another(finishAgainAndAgain);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        std::fputs(line.c_str(), stdout);
        expected += line;
    }
    capture.stop();  // while the others still finish
    done = true;
    finisher.join();
    another.join();
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(seen, expected);
}

namespace {
// Set once the canvas exists; until then the window thread leaves the handoff alone.
std::atomic<bool> drawing{false};
int drawEllipses() {
    dk::createWindow(300, 200);
    dk::setOutline(0x008000, 1);
    drawing = true;
    // The loop has no end of its own: the run's call limit stops it. The left edge stays within 0
    // to 199, so the ellipse stays inside the 300 pixel width: i = 250 draws from 50 to 150.
    for (int i = 0;; ++i) dk::ellipse(i % 200, 10, i % 200 + 100, 110);
}
}  // namespace

TEST(Threads, CanvasCopiedWhileTheProgramDraws) {
    std::atomic<bool> done{false};
    std::uint64_t copies = 0, rowsCopied = 0;
    std::thread window([&] {
        dk::Handoff& handoff = dk::kit().handoff;
        std::vector<std::uint32_t> frame(300 * 200);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // as repaints are spaced
            if (!drawing) continue;
            handoff.beginRepaint();
            const dk::Handoff::Rows rows = handoff.copyRows(frame.data(), 300, {});
            if (rows.first < rows.last) rowsCopied += std::uint64_t(rows.last - rows.first);
            ++copies;
        }
    });
    dk::headless::Config config;
    config.maxCalls = 5000;
    const auto result = dk::headless::run(drawEllipses, config);
    done = true;
    window.join();
    // Cleared after the join, so a repeated run of this test waits for its own window again.
    drawing = false;
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(copies, 0u);
    EXPECT_GT(rowsCopied, 0u) << "the window thread got in between the drawing calls";
}
