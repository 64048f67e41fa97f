// The window thread's pace (core/window_thread.cpp): how long each wait for window events may
// last, the cursor mark's blink phase, the statistics file, and whether to repaint once the wait
// and its events are done. Each pass of the window thread's loop:
//     the platform waits for events and wake-ups, handling each as it comes, at most
//       pace.beginWait() (which calls handoff.beginWait())
//     handoff.endWait(); parks at exit; asks if the close was asked
//     if (pace.due(picture, cursor)): repaint with the cursor mark's phase, cursor (due() has
//       called handoff.painted(), and the repaint calls handoff.beginRepaint() and copyRows())
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/environment.h"
#include "core/handoff.h"
#include "core/kit.h"
#include "core/picture.h"
#include "core/stats.h"

namespace drawkit {

class Pace {
  public:
    using Clock = std::chrono::steady_clock;

    using Now = std::function<Clock::time_point()>;

    // The statistics go to the file DRAWKIT_STATS names, if it does. now is the loop's clock (the
    // platform's, core/platform.h).
    Pace(Kit& kit, Stats& stats, Now now = Clock::now) : kit_(kit), stats_(stats), now_(std::move(now)) {
        if (const char* path = std::getenv(environment::kStats)) statsPath_ = path;
    }

    // How long the wait may last: until a change is due, else the cursor mark's next phase, else
    // kIdleWait.
    Clock::duration beginWait() {
        const auto now = now_();
        const Clock::duration limit = kit_.textCursor.load() ? nextBlink(now - start_) : kIdleWait;
        return kit_.handoff.beginWait(now, limit);
    }

    // After the wait: writes the statistics when due; true when a repaint is due now, with the
    // cursor mark's phase in cursor (the repaint's start is taken as painted).
    bool due(const Picture& picture, bool& cursor) {
        const auto now = now_();
        if (!statsPath_.empty() && now >= nextStats_) {
            stats_.write(statsPath_, nanoseconds(now));
            nextStats_ = now + std::chrono::milliseconds(250);
        }
        cursor = kit_.textCursor.load() &&
                 cursorPhaseOn(std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count());
        // A window that lost its picture is repainted at once; a blink phase waits for a change
        // that waits for its follow time, so that it shows no frame half drawn.
        const bool own = picture.invalid() || (cursor != picture.cursorShown() && !kit_.handoff.holding(now));
        if (!kit_.handoff.due(now, own)) return false;
        kit_.handoff.painted(now);
        return true;
    }

    static std::int64_t nanoseconds(Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }

  private:
    // Changes and events wake the window thread; with nothing to blink it looks round this seldom
    // (for the statistics).
    static constexpr auto kIdleWait = std::chrono::milliseconds(250);

    // How long after elapsed (the time since the window opened) the cursor mark next changes phase.
    static Clock::duration nextBlink(Clock::duration elapsed) {
        constexpr auto half = std::chrono::milliseconds(kCursorHalfPeriodMs);
        return half - elapsed % half;
    }

    Kit& kit_;
    Stats& stats_;
    const Now now_;
    const Clock::time_point start_ = now_();
    Clock::time_point nextStats_ = start_;
    std::string statsPath_;
};

}  // namespace drawkit
