// The hand-off between the program thread, which draws, and the window thread, which shows what
// was drawn: the canvas behind its lock, what changed since the window thread last looked, and
// how and when the window thread is woken to show it. The window thread (core/window_thread.h)
// uses this class as it stands; it makes no window-system call of its own.
//
// Who may do what
//   Program thread  install() the canvas before the window thread first looks, and remove it only
//                   while that thread does not look at it: before it was let into its loop (a
//                   failed open removes it and then joins the thread), or once it has stopped;
//                   draw() for every change of the canvas;
//                   pausing() just before each pause.
//   Any thread      changed() when something else the window shows has changed (the console's
//                   text, the cursor flag).
//   Window thread   one pass of its loop (core/window_thread.cpp) after another, each in this
//                   order:
//                     timeout = beginWait(now, limit)
//                     wait for window events or for the wake function, at most timeout
//                     endWait()
//                     if due(now, ownReason):  painted(now), beginRepaint(), copyRows(...)
//                   painted() comes first and takes the moment the repaint was found due as its
//                   time, from which the next gap runs. ownReason is the window thread's own cause
//                   to repaint at once (an expose, a new blink phase of the cursor mark).
//
// When a change is shown
//   A pause's repaint comes at once, unless the previous repaint is younger than kPauseGap. Any
//   other change waits for the follow time, kFollow from the first change not yet shown (and
//   never comes sooner than kPauseGap after the previous repaint). So a frame that the program
//   draws within kFollow after a pause and then pauses again is shown whole, at its pause, never
//   half drawn; a program that draws and then computes for long, or never pauses, is followed
//   within about kFollow; and a program that pauses for 0 or 1 ms in a loop costs at most
//   1 / kPauseGap repaints a second. holding() tells the window thread that a change waits for
//   its follow time, so that its own reasons that can wait (a blink phase) wait with it.
//
// Wake-ups
//   A change calls the wake function only when the window thread waits and nothing has been posted
//   since its last beginWait(); a pause only when it is the first since the last repaint began.
//   beginWait() clears the posted flag before it looks for pending changes, so a change is either
//   seen by that look or finds the window thread waiting and wakes it. While something pending
//   is held back, the window thread waits no longer than its due time, and further changes and
//   pauses need not wake it. All flags are sequentially consistent.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/canvas.h"

namespace drawkit {

class Handoff {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFollow = std::chrono::milliseconds(8);
    static constexpr Clock::duration kPauseGap = std::chrono::milliseconds(4);

    // Rows first .. last-1 of a repaint.
    struct Rows {
        int first = 0, last = 0;
    };

    // --- Program thread ---------------------------------------------------------------------

    // Sets (or, with null, removes) the canvas; clears the changed rows.
    void install(std::unique_ptr<Canvas> canvas);
    // Null until install().
    Canvas* canvas() const { return canvas_.get(); }

    // Runs draw(canvas) under the lock; the drawing changes at most rows top .. bottom-1. Then
    // lets a window thread that waits for the lock in before returning, so that continuous
    // drawing cannot keep the window behind.
    template <typename Draw>
    void draw(int top, int bottom, Draw draw) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            draw(*canvas_);
            markRows(top, bottom);
        }
        canvasVersion_.fetch_add(1);
        notify();
        while (wanted_.load()) std::this_thread::yield();
    }

    // The program is about to pause: show what it drew at once. Nothing happens when every
    // change has been taken by a repaint already.
    void pausing();

    // --- Any thread -------------------------------------------------------------------------

    // Something other than the canvas that the window shows has changed.
    void changed();

    // --- Window thread ----------------------------------------------------------------------

    // The platform's way to wake the window thread from any thread; set before the window
    // thread first waits, never null afterwards.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }
    // The clock the window thread's loop runs on (core/platform.h), which also stamps the first
    // change not yet shown; the steady clock unless set. Set with the wake function.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

    // How long to wait for window events: zero when something is due now, until it is due when
    // something pending waits, else limit.
    Clock::duration beginWait(Clock::time_point now, Clock::duration limit);
    void endWait() { waiting_.store(false); }
    // Whether to repaint now; ownReason repaints at once.
    bool due(Clock::time_point now, bool ownReason) const;
    // Whether a change waits for its follow time: a repaint now could show a frame half drawn.
    bool holding(Clock::time_point now) const;
    // Starts a repaint: what changed until now will be shown. Returns the steady-clock
    // nanoseconds of the first change not yet shown, or 0.
    std::int64_t beginRepaint();
    // Copies, under the lock, the rows that changed since the last copy, and also rows
    // also.first .. also.last-1, into rows of width pixels, stride words apart. Returns the
    // rows copied (none when first >= last).
    Rows copyRows(std::uint32_t* to, int stride, Rows also);
    void painted(Clock::time_point when) { lastPaint_ = when; }

    // --- Any thread but the program's --------------------------------------------------------

    // Copies the whole canvas under the lock into pixels, width words a row, leaving what changed
    // for the next repaint; false when there is no canvas.
    bool copyAll(std::vector<std::uint32_t>& pixels, int& width, int& height);

  private:
    void markRows(int top, int bottom);
    void notify();
    bool pending() const;
    // When what is pending is due.
    Clock::time_point dueAt() const;

    std::unique_ptr<Canvas> canvas_;
    std::mutex mutex_;  // guards the canvas pixels and dirty_
    Rows dirty_;
    std::atomic<bool> wanted_{false};  // the window thread waits for the lock

    std::atomic<std::uint64_t> canvasVersion_{0}, otherVersion_{0};
    std::atomic<bool> forced_{false}, posted_{false}, waiting_{false};
    std::atomic<std::int64_t> firstChange_{0};
    std::function<void()> wake_;
    std::function<Clock::time_point()> clock_ = Clock::now;

    // Written by the window thread only: the versions its latest repaint shows.
    std::atomic<std::uint64_t> shownCanvas_{0}, shownOther_{0};
    Clock::time_point lastPaint_{};
};

// Widens the rows top .. bottom-1 (none when top >= bottom) to take in rows first .. last-1.
inline void widenRows(int& top, int& bottom, int first, int last) {
    if (first >= last) return;
    if (top >= bottom) {
        top = first;
        bottom = last;
    } else {
        top = std::min(top, first);
        bottom = std::max(bottom, last);
    }
}

}  // namespace drawkit
