// The null platform: a window platform with no display, for the core's own tests. The core's
// window thread (core/window_thread.h) runs on it as on any platform: it fits the window to the
// screen the test sets, shows it, waits, presents the picture's rows (which it copies, or which
// the core composed in the null platform's own pixels where it lends them) and asks the close
// question. The null platform keeps what it was asked to do (its log), hands on the
// events a test posts and answers the questions with the replies a test gives.
//
// Two ways to run
//   Thread-less (as the page): the core's loop runs in turns inside the program's kit calls, on
//   the test's thread, and on a clock of the null platform's own that moves only in waits and
//   by advance(). A wait moves it on by its timeout, or by kTurn when it was woken or the timeout
//   is shorter; so everything the loop does follows from the test's steps, whatever the machine.
//   Threaded: the core's window thread of its own, on the steady clock; a wait blocks until its
//   timeout, a posted event or a wake-up, and a question until a reply or the core cancels it.
// What it cannot do: show anything, or have a user. The headless kit (drawkit/headless.h) is
// the kit for programs' tests; this platform is the core's, for the loop that the headless kit
// does not run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace drawkit {

class NullPlatform final : public Platform {
  public:
    using Clock = std::chrono::steady_clock;
    // Something that happens to the window, handed to the window thread's events.
    using Event = std::function<void(WindowEvents&)>;

    // The least a thread-less turn takes on the null platform's clock, as a turn of the page
    // takes some time: a pause that yields in turns (core/pause.h) comes to its end.
    static constexpr Clock::duration kTurn = std::chrono::microseconds(100);
    // Where the thread-less clock starts: past zero, which the hand-off takes for "never".
    static constexpr Clock::duration kEpoch = std::chrono::hours(1);

    struct Config {
        Screen screen;                 // what screen() tells
        std::optional<Screen> onShow;  // what it tells from show() on, if that differs (the frame
                                       // a window manager puts round the window once it maps it)
        std::string startError;        // start() fails with it
        bool threaded = false;
        bool lends = false;            // lends its own pixels for each repaint (surface())
    };

    // The answer to one question. during: what the user does while it is open, handed on inside
    // ask() as the platform's dialog loop hands on the drawing window's events (idle() follows).
    struct Reply {
        Answer answer = Answer::cancel;
        std::string error;  // with Answer::failed
        Event during;
    };

    // What the window thread asked of the null platform.
    struct Wait {
        Clock::time_point at;  // on the platform's clock, when it began
        Clock::duration timeout;
    };
    struct Present {
        int first, last;
    };
    struct Log {
        // start, abandon, resize (with where it went, when placed) and show, in order, as text:
        // "start 400x300 centred", "resize 400x300 at 439,369", "show", "abandon".
        std::vector<std::string> calls;
        std::vector<Wait> waits;
        std::vector<Present> presents;
        int questions = 0;             // ask() calls that asked (not answered at once: cancelled)
        std::vector<Answer> answers;   // what each ask() returned
        bool cancelAsked = false;      // cancelAsk() woke the question
        std::vector<std::string> failures;  // showFailure()'s texts
    };

    NullPlatform();  // thread-less, no screen known
    explicit NullPlatform(Config config);

    // --- The test's side: thread-less, on the program thread; threaded, any thread ---
    // event is handed on at the window thread's next wait (or inside the question open), which it
    // wakes.
    void post(Event event);
    // The answer of the next question that has none yet.
    void reply(Reply reply);
    // screen() tells this from now on (post screenChanged() to have the core look).
    void setScreen(const Screen& screen);
    // Thread-less: the program computed for that long, making no kit call.
    void advance(Clock::duration duration);
    // What the window thread asked so far.
    Log log() const;
    // The pixels the window shows, as presented, row by row, width words each (0 x 0 before the
    // first resize). Threaded, only while the window thread is parked or asking.
    std::vector<std::uint32_t> picture(int& width, int& height) const;
    // Threaded: waits until the question count reaches count; false after a generous bound (a
    // test never hangs on the window thread).
    bool awaitQuestions(int count);

    // --- Platform ---
    bool threaded() const override { return config_.threaded; }
    Clock::time_point now() const override;
    std::string programPath() override { return "null"; }
    std::string start(int width, int height, bool centred, const std::string& title, WindowEvents& events) override;
    void abandon() override;
    Screen screen() override;
    void resize(int width, int height, const ScreenArea* at) override;
    void show() override;
    void wait(Clock::duration timeout) override;
    void wake() override;
    Surface surface(int width, int height) override;
    void present(const Pixels& picture, int first, int last) override;
    Answer ask(const Question& question, std::string& error) override;
    void cancelAsk() override;
    void showFailure(const Question& failure) override;

  private:
    // With lock held: hands the posted events on, the lock let go meanwhile. True if there were any.
    bool handEvents(std::unique_lock<std::mutex>& lock);

    const Config config_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // an event posted, a reply given, woken, cancelled, asked
    WindowEvents* events_ = nullptr;
    Clock::time_point clock_ = Clock::time_point(kEpoch);  // thread-less
    Screen screen_;
    std::deque<Event> posted_;
    std::deque<Reply> replies_;
    bool woken_ = false;
    // The window's client area and what it shows; fresh: it holds nothing yet.
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
    bool fresh_ = true;
    Log log_;
};

}  // namespace drawkit
