/*
 * Decides when changes are due on the screen and copies the pixels for it. Changes raise a version
 * counter and a repaint records the version it shows, so a difference between the two means
 * something is pending. Drawing also widens one span of changed rows, which the next copyRows
 * takes and empties under the same lock. Pauses and the time of the first unshown change set how
 * soon the repaint is due.
 */
#include "core/handoff.h"

#include <cstring>

namespace drawkit {
namespace {

std::int64_t nanoseconds(Handoff::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

void Handoff::install(std::unique_ptr<Canvas> canvas) {
    std::lock_guard<std::mutex> lock(mutex_);
    canvas_ = std::move(canvas);
    dirty_ = {};
}

void Handoff::markRows(int top, int bottom) {
    widenRows(dirty_.first, dirty_.last, std::max(top, 0), std::min(bottom, canvas_->height()));
}

void Handoff::notify() {
    if (firstChange_.load() == 0) {
        std::int64_t none = 0;
        // The exchange succeeds only from 0, so when threads race the first stored stamp stays,
        // and later changes do not push the due time back.
        firstChange_.compare_exchange_strong(none, nanoseconds(clock_()));
    }
    if (posted_.exchange(true)) return;  // the window thread will look, or has been woken
    if (waiting_.load() && wake_) wake_();
}

void Handoff::pausing() {
    if (!pending()) return;  // a repaint has begun since the last change: it shows it
    // The first pause since the last repaint began brings the repaint forward; later ones find
    // the window thread waiting for that already.
    if (forced_.exchange(true)) return;
    if (waiting_.load() && wake_) wake_();
}

void Handoff::changed() {
    otherVersion_.fetch_add(1);
    notify();
}

bool Handoff::pending() const {
    return forced_.load() || canvasVersion_.load() != shownCanvas_ || otherVersion_.load() != shownOther_;
}

// With the last repaint at 100 ms and the first change at 103 ms, a pause is due at 104 ms, any
// other change at max(111, 104) = 111 ms.
Handoff::Clock::time_point Handoff::dueAt() const {
    const Clock::time_point gap = lastPaint_ + kPauseGap;
    if (forced_.load()) return gap;
    const std::int64_t first = firstChange_.load();
    const Clock::time_point follow =
        first ? Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(first))) + kFollow
              : gap;
    return std::max(follow, gap);
}

Handoff::Clock::duration Handoff::beginWait(Clock::time_point now, Clock::duration limit) {
    posted_.store(false);
    waiting_.store(true);
    if (!pending()) return limit;
    posted_.store(true);  // it will look when it is due in any case
    return std::clamp<Clock::duration>(dueAt() - now, Clock::duration::zero(), limit);
}

bool Handoff::due(Clock::time_point now, bool ownReason) const {
    if (ownReason) return true;
    return pending() && now >= dueAt();
}

bool Handoff::holding(Clock::time_point now) const { return pending() && !forced_.load() && now < dueAt(); }

std::int64_t Handoff::beginRepaint() {
    forced_.store(false);
    shownOther_ = otherVersion_.load();
    return firstChange_.exchange(0);
}

Handoff::Rows Handoff::copyRows(std::uint32_t* to, int stride, Rows also) {
    wanted_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_.store(false);
    // draw() marks its rows before it raises the version, so a version read here never counts rows
    // still unmarked. A draw that has left the lock but not yet raised it stays pending and costs
    // one more repaint, not a lost change.
    shownCanvas_ = canvasVersion_.load();
    Rows rows = dirty_;
    dirty_ = {};
    widenRows(rows.first, rows.last, also.first, also.last);
    rows.first = std::max(rows.first, 0);
    rows.last = std::min(rows.last, canvas_->height());
    const std::uint32_t* from = canvas_->pixels();
    const int fromStride = canvas_->stride();
    const std::size_t rowBytes = std::size_t(canvas_->width()) * 4;
    for (int y = rows.first; y < rows.last; ++y)
        std::memcpy(to + std::size_t(y) * stride, from + std::size_t(y) * fromStride, rowBytes);
    return rows;
}

bool Handoff::copyAll(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    wanted_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_.store(false);
    if (!canvas_) return false;
    width = canvas_->width();
    height = canvas_->height();
    pixels.resize(std::size_t(width) * std::size_t(height));
    const std::uint32_t* from = canvas_->pixels();
    // The rows are packed to width words, whatever the canvas's stride.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * width, from + std::size_t(y) * canvas_->stride(),
                    std::size_t(width) * 4);
    return true;
}

}  // namespace drawkit
