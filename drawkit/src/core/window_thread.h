// The window thread, the same on every window platform: it opens the window through the
// platform, then runs the loop that shows the canvas with the console over it, follows the
// screen, and asks before the window closes. The kit's operations reach it through backend::
// (core/kit.h), which window_thread.cpp implements for every window platform.
//
// The open handshake (program thread | window thread)
//   open(): title, DRAWKIT_SCALE, starts the thread   | platform.start()
//   waits for "started" (no allocation meanwhile: the | handoff.setWake(), "started"
//     start may fork); makes the font, overlay and    | waits for "go"
//     canvas; on any failure: reports it, removes the |   false: platform.abandon(), ends
//     canvas, "go" = false, joins                     |
//   stdoutBegins(), captures stdout, "go" = true      |   true: fit, show, fit with the frame,
//                                                     |   the loop
// The loop, one pass after another
//   platform.wait(pace.beginWait()) handing events in; handoff.endWait(); park if asked (at
//   exit); ask if the close was asked; if pace.due(): repaint = handoff.beginRepaint(),
//   platform.surface(), picture.compose() into the pixels it lent, else into the picture's own
//   (it copies the changed rows under the canvas lock), platform.present() of the rows it drew,
//   statistics.
// In turns, where the platform has no threads (the page)
//   The same passes (turn()) run on the program thread inside its kit calls: open() starts and
//   shows the window itself; a pause, and a program's key polls that rest, are turns until their
//   end, each wait no longer than what is left (the page runs in the waits); any other call, and
//   a pause of 0 ms or less, takes a turn that does not wait when kTurnGap has passed since the
//   last, so that a program that never pauses still gives the page its events and its picture.
//   Such a platform's wait ends at its end, not later (the page's makes up for its timers'
//   lateness itself), so its pauses need none of the early wake and yields of a threaded one's.
//   The close question is asked inside the call that took the turn, which is the gate.
// Time
//   Every moment the loop, its pace, the pauses and the hand-off's stamps read is the platform's
//   clock (Platform::now()): the steady clock, or a thread-less platform's own (the null
//   platform's, which its tests drive).
// Closing
//   closeAsked() notes the request; the loop's next pass takes it to confirmClose(), which holds
//   the close gate (the program thread waits at its next kit call) and asks;
//   OK ends the process with 0 after handing stdout on, a failure to ask ends it with 1, Cancel
//   releases every key, repaints everything and opens the gate again. While the question is
//   open, keys and further close requests are ignored.
// Ways out
//   endProcess() hands stdout on and ends at once, with no static destructors racing the program
//   thread. Returning from main or exit() runs the capture's finish and then park() (an atexit
//   handler registered before the capture's own): the window thread stops at its next safe
//   point before the libraries it may be inside end. A question open then, or asked later, is
//   cancelled (the core's flag, which the platform's cancelAsk() wakes the question to see): its
//   dialog goes, no answer is taken, and the window thread parks.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/capture.h"
#include "core/gate.h"
#include "core/pace.h"
#include "core/parking.h"
#include "core/pause.h"
#include "core/picture.h"
#include "core/platform.h"
#include "core/stats.h"

namespace drawkit {

class WindowThread final : public WindowEvents {
  public:
    explicit WindowThread(std::unique_ptr<Platform> platform)
        : platform_(std::move(platform)), threaded_(platform_->threaded()) {}

    // --- Program thread ---------------------------------------------------------------------
    // Opens the window for a canvas of width x height; false after the reason was reported.
    bool open(int width, int height, bool centred);
    // At every kit call, before it touches anything.
    void enter(bool pause);
    void sleep(int milliseconds);
    // Gives up the core for a while (a program that only polls keys).
    void rest(int milliseconds);
    // A fatal kit error: stderr and the platform's box, then exit 1.
    [[noreturn]] void fail(const char* message);
    // A key query of the program's, which the platform answers (from table by default).
    std::uint16_t keyState(int vk, KeyTable& table) { return platform_->keyState(vk, table); }
    Pointer pointer() const { return pointer_.get(); }
    // Milliseconds since open().
    double now() const;
    bool playSound(const Sound* sound, std::string& error) { return platform_->playSound(sound, error); }

    // --- Any thread -------------------------------------------------------------------------
    // Hands over what the program wrote to stdout, then ends the process at once.
    [[noreturn]] void endProcess(int code);
    // At exit: keeps the window thread out of the window system while the libraries it uses
    // end, ending the close question if it is open. Waits a second at most for it.
    void park();

    // --- Window thread: the platform's events -----------------------------------------------
    Pixels shown() const override { return picture_.pixels(); }
    void closeAsked() override;
    void exposed() override { picture_.invalidate(); }
    void screenChanged() override { refit(); }
    void focusLost() override;
    void key(int vk, bool down) override;
    void saveAsked() override;
    void pointer(int x, int y, bool over) override;
    void typed(char32_t codePoint) override;
    void wheel(double steps) override;
    [[noreturn]] void lost(const std::string& reason) override;
    void idle() override;
    // Any thread.
    void exitAsked(int code) override;

  private:
    using Clock = std::chrono::steady_clock;
    // A turn comes at least this often from the kit calls of a program that never pauses.
    static constexpr Clock::duration kTurnGap = std::chrono::milliseconds(10);
    // exitAsked() waits this long for the program thread's next kit call.
    static constexpr Clock::duration kExitWait = std::chrono::seconds(2);

    // Makes the window: "" or the reason it failed.
    std::string startWindow();
    // Fits and shows it; the loop may run from then on.
    void showWindow();
    void run();
    // One pass of the loop, its wait no longer than longest.
    void turn(Clock::duration longest);
    void turnsUntil(Clock::time_point until);
    // Without threads: a turn that does not wait, when kTurnGap has passed since the last.
    void turnIfDue();
    void repaint(bool cursor);
    // Writes what the window shows to path as a PNG; false with the reason in error.
    bool writeShown(const std::string& path, std::string& error);
    void confirmClose();
    // Sizes the window for the canvas on this screen and places it (centred when asked); again
    // with refit() once the screen tells the window's frame.
    void fit(const Screen& screen);
    void refit();

    const std::unique_ptr<Platform> platform_;
    const bool threaded_;
    CloseGate gate_;
    Pause pause_;  // a threaded platform's
    Stats stats_;
    StdoutCapture capture_;
    Parking parking_;
    Picture picture_;
    PointerState pointer_;

    std::optional<Pace> pace_;  // once the window is shown
    Clock::time_point opened_{};
    Clock::time_point lastTurn_{};
    bool attempted_ = false;
    std::thread thread_;
    std::promise<std::string> started_;  // empty when the window exists
    std::promise<bool> go_;              // false: the canvas could not be made
    std::string title_;
    int width_ = 0, height_ = 0;              // of the canvas
    ScreenArea placed_;                       // where the picture's top-left corner was put
    double userScale_ = 0;                    // DRAWKIT_SCALE, or 0
    bool toldTooLarge_ = false;
    bool centred_ = true;
    bool closeAsked_ = false, asking_ = false;  // the window thread's own
    std::atomic<bool> askCancelled_{false};     // park(): no question is answered any more
    bool f12Down_ = false;                      // a held F12 saves once
    // exitAsked(): none, asked (the code is in exitCode_), or taken by the program thread.
    enum ExitRequest { kNoExit, kExitAsked, kExitTaken };
    std::atomic<int> exitRequest_{kNoExit};
    std::atomic<int> exitCode_{0};
};

}  // namespace drawkit
