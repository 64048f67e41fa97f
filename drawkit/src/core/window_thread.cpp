#include "core/window_thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/cp1251.h"
#include "core/environment.h"
#include "core/kit.h"
#include "core/pace.h"
#include "core/present.h"
#include "core/report.h"
#include "core/screenshot.h"
#include "core/system.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kQuestion[] = "Функция main() не завершена. Программа все еще работает. Прервать?    ";

std::int64_t nanoseconds(Clock::time_point t) { return Pace::nanoseconds(t); }

// The one window thread of the process, on the platform this build links. Never destroyed, as
// the kit: no exit path waits for a static destructor.
WindowThread& windowThread() {
    static WindowThread* const instance = new WindowThread(makePlatform());
    return *instance;
}

}  // namespace

bool WindowThread::open(int width, int height, bool centred) {
    if (attempted_) {
        report("the drawing window can be opened only once");
        return false;
    }
    attempted_ = true;
    opened_ = platform_->now();
    width_ = width;
    height_ = height;
    centred_ = centred;
    // Before the platform's libraries start: a closed stdout must not lend its number to them.
    const bool stdoutClosed = StdoutCapture::holdClosedStdout();
    title_ = platform_->programPath();
    std::string scaleError;
    userScale_ = userScale(std::getenv(environment::kScale), scaleError);
    if (!scaleError.empty()) note(scaleError);
    if (threaded_)
        thread_ = std::thread([this] { run(); });
    else
        started_.set_value(startWindow());
    // Returning from main or exit() ends the libraries under a window thread that may be inside
    // one of them: this parks it first. The stdout capture's own handler, registered later, has
    // handed its text over by then.
    static const bool parks = std::atexit([] { windowThread().park(); }) == 0;
    (void)parks;
    // The font and canvas are made once the platform has made the window, not meanwhile: its
    // system may fork a helper there (SDL's video start autolaunches D-Bus), and a child forked
    // while this thread is inside malloc hangs under a sanitizer's allocator, which is not held
    // across fork as the C library's is.
    const std::string startError = started_.get_future().get();
    std::string surfaceError;
    const bool surfaces = startError.empty() && kit().makeSurfaces(width, height, surfaceError);
    if (!surfaces) {
        report(startError.empty() ? surfaceError : startError);
        kit().handoff.install(nullptr);
        if (threaded_) {
            go_.set_value(false);
            thread_.join();
        } else if (startError.empty()) {
            platform_->abandon();
        }
        return false;
    }
    platform_->stdoutBegins();
    std::string captureError;
    const bool captured = capture_.start(
        [this](const char* bytes, std::size_t size) {
            kit().writeConsole(bytes, size);
            platform_->stdoutText(bytes, size);
        },
        stdoutClosed ? StdoutCapture::Echo::none : StdoutCapture::Echo::original, captureError);
    if (!captured) note(captureError + "; the window shows no console text");
    if (threaded_)
        go_.set_value(true);
    else
        showWindow();
    return true;
}

void WindowThread::enter(bool pause) {
    if (exitRequest_.load() == kExitAsked) {
        int asked = kExitAsked;
        if (exitRequest_.compare_exchange_strong(asked, kExitTaken)) std::exit(exitCode_.load());
    }
    gate_.pass();
    capture_.nudge();
    if (pause)
        stats_.pauseBegins(nanoseconds(platform_->now()));
    else
        turnIfDue();
}

void WindowThread::turnIfDue() {
    if (!threaded_ && pace_ && platform_->now() - lastTurn_ >= kTurnGap) turn(Clock::duration::zero());
}

void WindowThread::rest(int milliseconds) {
    const auto until = platform_->now() + std::chrono::milliseconds(milliseconds);
    if (threaded_)
        sleepUntil(until);
    else
        turnsUntil(until);
}

void WindowThread::turnsUntil(Clock::time_point until) {
    if (!pace_) return sleepUntil(until);
    for (auto now = platform_->now(); now < until; now = platform_->now()) turn(until - now);
}

void WindowThread::sleep(int milliseconds) {
    const auto began = platform_->now();
    // A pause of no length has no wait to take turns in: it takes one as the other calls do, so
    // that a loop on sleep(0) leaves the page its events and picture.
    if (milliseconds <= 0)
        turnIfDue();
    else if (threaded_)
        pause_(milliseconds);
    else
        turnsUntil(began + std::chrono::milliseconds(milliseconds));
    stats_.paused(milliseconds, nanoseconds(platform_->now()) - nanoseconds(began));
}

void WindowThread::fail(const char* message) {
    // What the program printed before the failure is handed on too: with no window there is no
    // capture, and a stdout to a file or pipe holds it in its buffer. This is the program thread,
    // so the flush waits for no lock another thread holds.
    std::fflush(stdout);
    platform_->showFailure({platform_->programPath(), fatal(message), nullptr});
    endProcess(1);
}

void WindowThread::endProcess(int code) {
    capture_.finish();
    std::fflush(stderr);
    std::_Exit(code);
}

void WindowThread::park() {
    if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
    // The question is cancelled whether or not it is open: cancelAsk() holds for a question
    // about to open too, so no race with the window thread's start of one is lost.
    parking_.ask([this] {
        askCancelled_ = true;
        platform_->cancelAsk();
        platform_->wake();
    });
}

std::string WindowThread::startWindow() {
    const std::string error = platform_->start(width_, height_, centred_, title_, *this);
    if (error.empty()) {
        kit().handoff.setWake([this] { platform_->wake(); });
        kit().handoff.setClock([this] { return platform_->now(); });
    }
    return error;
}

void WindowThread::showWindow() {
    // The size it shows at: first as the screen's usable area allows with the frame known so far,
    // then again with the frame the window manager put round it, once that is known.
    fit(platform_->screen());
    platform_->show();
    refit();
    pace_.emplace(kit(), stats_, [this] { return platform_->now(); });
}

void WindowThread::run() {
    const std::string error = startWindow();
    started_.set_value(error);
    if (!error.empty()) return;
    if (!go_.get_future().get()) {
        platform_->abandon();
        return;
    }
    showWindow();
    for (;;) turn(Clock::duration::max());
}

void WindowThread::turn(Clock::duration longest) {
    // Waits for an event, a wake-up, the end of a repaint gap or the next blink phase.
    platform_->wait(std::min(pace_->beginWait(), longest));
    kit().handoff.endWait();
    parking_.parkIfAsked();
    if (closeAsked_) confirmClose();
    bool cursor = false;
    if (pace_->due(picture_, cursor)) repaint(cursor);
    lastTurn_ = platform_->now();
}

// The picture keeps the last frame, in the window's own pixels where it lends them, so a repaint
// redraws only the rows where the canvas, the console text or the cursor mark changed, and hands
// only those to the window system.
void WindowThread::repaint(bool cursor) {
    const auto began = platform_->now();
    Kit& k = kit();
    const std::int64_t changed = k.handoff.beginRepaint();  // this repaint shows that change
    const Surface lent = platform_->surface(picture_.width(), picture_.height());
    if (lent.pixels) {
        if (lent.fresh) picture_.invalidate();
        const Handoff::Rows rows = picture_.compose(k, cursor, lent.pixels, lent.stride);
        platform_->present({lent.pixels, lent.stride, picture_.width(), picture_.height()}, rows.first, rows.last);
    } else {
        const Handoff::Rows rows = picture_.compose(k, cursor);
        platform_->present(picture_.pixels(), rows.first, rows.last);
    }
    stats_.record(nanoseconds(began), nanoseconds(platform_->now()), changed);
}

void WindowThread::fit(const Screen& screen) {
    const double scale =
        userScale_ ? userScale_ : fitScale(width_, height_, screen.frame, screen.usable, screen.dense);
    const Placement p = placeWindow(width_, height_, scale, screen.usable, screen.frame, centred_);
    if (!toldTooLarge_ && p.tooLarge) {
        toldTooLarge_ = true;
        char text[200];
        std::snprintf(text, sizeof text,
                      "the window, %d x %d with its frame at DRAWKIT_SCALE=%g, is larger than the screen's %d x %d",
                      p.outerWidth, p.outerHeight, scale, screen.usable.width, screen.usable.height);
        note(text);
    }
    const bool resized = p.width != picture_.width() || p.height != picture_.height();
    if (!resized && (!p.placed || (p.at.x == placed_.x && p.at.y == placed_.y))) return;
    placed_ = p.at;
    // The picture first: the window may paint itself from it as soon as it has its new size.
    if (resized) picture_.resize(kit(), p.width, p.height);
    platform_->resize(p.width, p.height, p.placed ? &placed_ : nullptr);
}

void WindowThread::refit() {
    const Screen screen = platform_->screen();
    if (screen.framed) fit(screen);
}

void WindowThread::closeAsked() {
    if (!asking_) closeAsked_ = true;
}

void WindowThread::focusLost() {
    kit().keys.releaseAll();
    f12Down_ = false;
}

void WindowThread::key(int vk, bool down) {
    if (asking_) return;  // the question has the keyboard
    // F12 saves what the window shows, and still counts as a key for the program.
    if (vk == VK_F12) {
        if (down && !f12Down_) saveAsked();
        f12Down_ = down;
    }
    if (down)
        kit().keys.press(vk);
    else
        kit().keys.release(vk);
}

void WindowThread::saveAsked() {
    if (asking_ || !kit().handoff.canvas()) return;
    const std::string name = screenshotName(title_, std::time(nullptr), [](const std::string& n) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::path(n), ec);
    });
    std::string error;
    if (!writeShown(name, error)) {
        note(error);
        return;
    }
    note("saved the window's picture as " + name);
    platform_->pictureSaved(name);
}

// The picture as the last repaint composed it, at the canvas's size: what the window shows, not
// what the program drew or printed since (it may have seen the key, as Win32 tells it, and
// answered before the window's own message came). Where the picture is in the window's own
// pixels, they are lent again to be read, and handed back with no row to show. Where there is
// none to read (a new size not yet shown, a window surface that lost it), a repaint shows it first.
bool WindowThread::writeShown(const std::string& path, std::string& error) {
    for (bool repainted = false;; repainted = true) {
        Surface lent;
        if (picture_.readsLent()) {
            lent = platform_->surface(picture_.width(), picture_.height());
            if (lent.fresh) picture_.invalidate();
        }
        std::vector<std::uint32_t> copy;
        const Pixels shown = picture_.shownAtCanvasSize(kit(), lent, copy);
        const bool written =
            shown.data && writePng(path.c_str(), shown.data, shown.width, shown.height, shown.stride, error);
        if (lent.pixels) platform_->present({lent.pixels, lent.stride, picture_.width(), picture_.height()}, 0, 0);
        if (shown.data) return written;
        if (repainted) {
            error = "cannot save the window's picture: the window shows none";
            return false;
        }
        repaint(picture_.cursorShown());
    }
}

void WindowThread::pointer(int x, int y, bool over) {
    int cx = 0, cy = 0;
    if (!over || !canvasPixel(x, y, width_, height_, picture_.width(), picture_.height(), cx, cy))
        return pointer_.left();
    pointer_.over(cx, cy);
}

void WindowThread::typed(char32_t codePoint) {
    if (asking_) return;  // the question has the keyboard
    // Of the control characters, only the console's keys: Ctrl with a letter types nothing.
    const bool console = codePoint == 8 || codePoint == 9 || codePoint == 13 || codePoint == 27;
    if (codePoint < 32 && !console) return;
    if (codePoint == 127) return;  // Ctrl+Backspace on some systems
    kit().typed.push(cp1251Of(codePoint));
}

void WindowThread::wheel(double steps) {
    if (!asking_) kit().wheel.turn(steps);
}

double WindowThread::now() const {
    return std::chrono::duration<double, std::milli>(platform_->now() - opened_).count();
}

void WindowThread::lost(const std::string& reason) {
    report(reason);
    endProcess(1);
}

void WindowThread::exitAsked(int code) {
    exitCode_ = code;
    int none = kNoExit;
    if (!exitRequest_.compare_exchange_strong(none, kExitAsked)) return;
    const auto until = Clock::now() + kExitWait;
    // Once the program thread has taken the request it is exiting: the process ends under this.
    while (Clock::now() < until || exitRequest_.load() == kExitTaken)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int asked = kExitAsked;
    if (!exitRequest_.compare_exchange_strong(asked, kNoExit)) {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // taken just now
    }
}

void WindowThread::idle() {
    if (picture_.stale(picture_.cursorShown())) repaint(picture_.cursorShown());
}

// The question, while the program thread waits at its next kit call. The drawing window stays
// painted; its keys and further close requests are ignored.
void WindowThread::confirmClose() {
    closeAsked_ = false;
    gate_.hold();
    kit().keys.releaseAll();
    asking_ = true;
    std::string error;
    Answer answer = Answer::cancelled;
    if (!askCancelled_) answer = platform_->ask({title_, kQuestion, kit().font.get(), &askCancelled_}, error);
    // A cancel wins over an answer given meanwhile: the process is ending either way.
    if (askCancelled_) answer = Answer::cancelled;
    asking_ = false;
    // Only the exit cancels the question: the window thread parks here, with the gate still held.
    if (answer == Answer::cancelled) parking_.parkIfAsked();
    if (answer == Answer::failed) {
        // The user asked to close, and cannot be asked to confirm: the run ends, unconfirmed.
        report("cannot ask to confirm the close (" + error + ")");
        endProcess(1);
    }
    if (answer == Answer::ok) endProcess(0);
    closeAsked_ = false;
    kit().keys.releaseAll();
    picture_.invalidate();
    gate_.release();
}

namespace backend {

bool open(int width, int height, bool centred) { return windowThread().open(width, height, centred); }

void enter(const Call& call) { windowThread().enter(call.op == Op::sleep); }

void sleep(int milliseconds) { windowThread().sleep(milliseconds); }

void idle(int milliseconds) { windowThread().rest(milliseconds); }

std::uint16_t key(int vk) { return windowThread().keyState(vk, kit().keys); }

Pointer pointer() { return windowThread().pointer(); }

double now() { return windowThread().now(); }

bool playSound(const Sound* sound, std::string& error) { return windowThread().playSound(sound, error); }

void fail(const char* message) { windowThread().fail(message); }

}  // namespace backend
}  // namespace drawkit
