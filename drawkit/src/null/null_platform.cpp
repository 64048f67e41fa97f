/*
 * Keeps the two sides of a simulated window in step: a test's calls queue events and replies, and
 * the window thread's calls take them from the queues and record what was asked. One mutex guards
 * this shared state except config_, which is constant, and it is let go around the callbacks, so
 * that a handler may call back into the platform. A single condition variable serves wait(), ask()
 * and awaitQuestions(), each testing its own condition. start() has to succeed before wait() or
 * ask() has an event to hand on, since it stores where events go.
 */
#include "null/null_platform.h"

#include <algorithm>
#include <utility>

namespace drawkit {
namespace {

// No wait of the null platform's runs past this, whatever its timeout.
constexpr NullPlatform::Clock::duration kLongestWait = std::chrono::hours(1);
// awaitQuestions() gives up after this long.
constexpr auto kQuestionBound = std::chrono::seconds(30);

}  // namespace

NullPlatform::NullPlatform() : NullPlatform(Config()) {}

// screen_ is copied from the member config_, as the parameter has been moved from by then; this
// relies on config_ being declared before screen_.
NullPlatform::NullPlatform(Config config) : config_(std::move(config)), screen_(config_.screen) {}

void NullPlatform::post(Event event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(event));
        // The flag outlasts the notification, so an event posted while nobody waits still cuts the
        // next wait() short.
        woken_ = true;
    }
    changed_.notify_all();
}

void NullPlatform::reply(Reply reply) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(std::move(reply));
    }
    // woken_ stays as it was: a reply is for ask() alone and does not end a wait().
    changed_.notify_all();
}

void NullPlatform::setScreen(const Screen& screen) {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_ = screen;
}

void NullPlatform::advance(Clock::duration duration) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ += duration;
}

NullPlatform::Log NullPlatform::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<std::uint32_t> NullPlatform::picture(int& width, int& height) const {
    std::lock_guard<std::mutex> lock(mutex_);
    width = width_;
    height = height_;
    return pixels_;
}

bool NullPlatform::awaitQuestions(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for() lets the mutex go while it blocks, so ask() can raise the count; a count already
    // reached returns at once.
    return changed_.wait_for(lock, kQuestionBound, [&] { return log_.questions >= count; });
}

NullPlatform::Clock::time_point NullPlatform::now() const {
    if (config_.threaded) return Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);  // the stdout reader stamps changes too
    return clock_;
}

std::string NullPlatform::start(int width, int height, bool centred, const std::string&, WindowEvents& events) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before the outcome is known, so a start that fails appears in the log too.
    log_.calls.push_back("start " + std::to_string(width) + "x" + std::to_string(height) +
                         (centred ? " centred" : ""));
    if (!config_.startError.empty()) return config_.startError;
    events_ = &events;
    return "";
}

void NullPlatform::abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.calls.push_back("abandon");
    events_ = nullptr;
}

Screen NullPlatform::screen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return screen_;
}

void NullPlatform::resize(int width, int height, const ScreenArea* at) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string call = "resize " + std::to_string(width) + "x" + std::to_string(height);
    if (at) call += " at " + std::to_string(at->x) + "," + std::to_string(at->y);
    log_.calls.push_back(call);
    width_ = width;
    height_ = height;
    // May move the pixels, so a pointer lent by surface() does not outlive a resize.
    pixels_.assign(std::size_t(width) * std::size_t(height), 0);
    fresh_ = true;
}

void NullPlatform::show() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.calls.push_back("show");
    if (config_.onShow) screen_ = *config_.onShow;
}

bool NullPlatform::handEvents(std::unique_lock<std::mutex>& lock) {
    bool any = false;
    while (!posted_.empty()) {
        // Taken off the queue before the lock goes, as the handler may itself post. The loop looks
        // at the queue again after each event, so such an event is handed on in the same call.
        Event event = std::move(posted_.front());
        posted_.pop_front();
        lock.unlock();
        event(*events_);
        lock.lock();
        any = true;
    }
    return any;
}

void NullPlatform::wait(Clock::duration timeout) {
    // A negative timeout becomes zero, and the upper bound keeps the sum with the clock's time
    // from overflowing when a caller passes the longest duration there is.
    timeout = std::clamp(timeout, Clock::duration::zero(), kLongestWait);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!config_.threaded) {
        // With a 10 ms timeout the clock moves 10 ms if nothing woke the wait and 0.1 ms if
        // something did; a zero timeout also moves it 0.1 ms.
        log_.waits.push_back({clock_, timeout});
        handEvents(lock);
        // Woken (an event posted counts), the wait returns at once; else at its timeout.
        clock_ += std::exchange(woken_, false) ? kTurn : std::max(timeout, kTurn);
        return;
    }
    const auto until = Clock::now() + timeout;
    log_.waits.push_back({Clock::now(), timeout});
    for (;;) {
        // Events go first, so that a wake() made by a handler ends this wait and is not left for
        // the next.
        handEvents(lock);
        if (std::exchange(woken_, false)) return;
        if (!changed_.wait_until(lock, until, [this] { return woken_ || !posted_.empty(); })) return;
    }
}

void NullPlatform::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

Surface NullPlatform::surface(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pixels are lent only at exactly the window's current size; otherwise the caller gets an
    // empty surface.
    if (!config_.lends || pixels_.empty() || width != width_ || height != height_) return {};
    // Lending uses up the fresh mark, so only the first loan after a resize reports it.
    return {pixels_.data(), width_, std::exchange(fresh_, false)};
}

void NullPlatform::present(const Pixels& picture, int first, int last) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The log keeps the rows as they were asked for, before any widening or clamping below.
    log_.presents.push_back({first, last});
    if (picture.data == pixels_.data()) return;  // composed in the pixels lent
    if (picture.width != width_ || picture.height != height_) return;  // not the window's size
    // A window that holds nothing yet shows every row.
    if (std::exchange(fresh_, false)) {
        first = 0;
        last = height_;
    }
    // last is exclusive. In a window 300 rows high, rows -3 to 1000 become 0 to 299.
    for (int y = std::max(first, 0); y < std::min(last, height_); ++y)
        std::copy_n(picture.data + std::size_t(y) * picture.stride, width_, pixels_.begin() + std::size_t(y) * width_);
}

Answer NullPlatform::ask(const Question& question, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto answer = [&](Answer a) {
        log_.answers.push_back(a);
        return a;
    };
    // A question without a flag cannot be cancelled.
    const auto cancelled = [&] { return question.cancelled && question.cancelled->load(); };
    if (cancelled()) return answer(Answer::cancelled);
    ++log_.questions;
    // For awaitQuestions(), which waits on the count just raised.
    changed_.notify_all();
    for (;;) {
        // As a dialog's loop does: the drawing window's events are handed on while it is open.
        if (handEvents(lock)) {
            lock.unlock();
            events_->idle();
            lock.lock();
        }
        // Looked at after the events, whose handlers may have led to the cancelling. It comes
        // before the replies, so a cancelled question leaves a queued reply to the next one.
        if (cancelled()) return answer(Answer::cancelled);
        if (!replies_.empty()) {
            Reply reply = std::move(replies_.front());
            replies_.pop_front();
            lock.unlock();
            if (reply.during) reply.during(*events_);
            events_->idle();
            lock.lock();
            error = reply.error;
            return answer(reply.answer);
        }
        // Thread-less, the test's own thread is in this call and could not give a reply, so
        // blocking here would never end.
        if (!config_.threaded) {
            error = "the null platform was given no reply";
            return answer(Answer::failed);
        }
        changed_.wait(lock, [&] { return cancelled() || !replies_.empty() || !posted_.empty(); });
    }
}

// The core has set the question's cancelled flag: the wait in ask() looks at it again.
void NullPlatform::cancelAsk() {
    {
        // Taking the mutex, even for a moment, means ask() is either yet to test the flag or
        // already blocked, so the notification cannot fall between its test and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        log_.cancelAsked = true;
    }
    changed_.notify_all();
}

void NullPlatform::showFailure(const Question& failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.failures.push_back(failure.text);
}

// A program linked with the null kit runs its window thread-less, on the null platform's clock.
std::unique_ptr<Platform> makePlatform() { return std::make_unique<NullPlatform>(); }

}  // namespace drawkit
