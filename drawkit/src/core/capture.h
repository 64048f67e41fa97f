// Stdout capture: fd 1 is routed through a pipe, and a reader thread hands every byte written
// to stdout (printf, puts, std::cout, write(1, ...)) to a sink, in order, and echoes it to the
// original stdout. Each system writes its own (core/system.h): posix/posix_capture.cpp (eventfd
// wake-ups, a non-blocking twin of the original stdout), windows/windows_capture.cpp (a pipe
// under the C runtime's fd 1, stdout fully buffered and flushed by a thread of its own),
// web/web_capture.cpp (the page's stdout device, no pipe and no reader). What the finish rounds
// and the capture running at exit share is core/capture_round.cpp.
//
// State
//   saved_ (the original fd 1, kept to restore it) and echoFd_ (where the echo goes) are set by
//   start() and closed by stop(); readEnd_ is the pipe's read end; echoing_ says whether the
//   echo still runs; requested_ counts the finish rounds asked for, handled_ those whose bytes
//   are all handed over; system_ is what only one system's capture keeps.
// Who touches what
//   Program thread  start(), stop(); nudge() at each kit call.
//   Reader thread   the pipe, the sink and the echo; seen_, owed_, roundOpen_ and utf8_ are its
//                   own. It notes a round when it sees requested_ move, owes that round the bytes
//                   then in the pipe, and completes it once they are handed over (or the pipe is
//                   empty); completing a round turns the echo off.
//   Any thread      finish() (not the reader itself): asks for a round, wakes the reader and
//                   waits for the round under mutex_, within the limits below.
// Ways out
//   Return from main or exit(): the atexit handler finishes the capture started last (a forked
//   child, which has no reader, does nothing). A window's close confirmed, or a fatal kit error:
//   the window thread's endProcess() finishes, then _Exit. A crash or a signal: whatever the
//   reader had handed on. stop() (headless runs): finishes, puts fd 1 back, joins the reader.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace drawkit {

class StdoutCapture {
  public:
    using Sink = std::function<void(const char* bytes, std::size_t size)>;
    enum class Echo {
        none,      // the bytes go to the sink only
        original,  // also to the original stdout: as UTF-8 to a terminal, exact bytes otherwise
    };

    StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    ~StdoutCapture();  // stop()

    // If fd 1 is closed (the program was started with stdout closed), puts the null device there,
    // so that neither a library nor the capture takes that number for a descriptor of its own,
    // and returns true: then there is no original stdout to echo to. Call it before any thread
    // that may open files starts.
    static bool holdClosedStdout();
    // Makes stdout unbuffered, so that text reaches the sink as soon as it is written. From then
    // on until stop(), returning from main or calling exit() finishes this capture first.
    bool start(Sink sink, Echo echo, std::string& error);
    // Hands everything written so far to the sink and the echo, then stops echoing; the sink
    // still gets later text. Waits while the echo makes progress, but gives up after about
    // 100 ms without progress and about 2 s in all, so a stuck reader of the original stdout
    // never holds up the caller. Safe from any thread, from an atexit handler and from an Xlib
    // error handler. On POSIX it uses raw fds only, never stdout's FILE; where stdout is buffered
    // while captured (Windows) or written by the page (the browser), it flushes stdout first.
    // Repeating it is harmless. False when it gave up on the echo.
    bool finish();
    // Finishes, puts the original stdout back and waits for the reader to hand the rest to the
    // sink.
    void stop();
    // On the program thread, at each of its kit calls: where stdout is buffered while captured,
    // moves what it holds on and wakes the reader, so that text written before a kit call shows
    // at once. Where stdout is unbuffered it does nothing.
    void nudge();

  private:
    // finish() gives up after this long without the echo moving, and after kFinishLimit in all.
    static constexpr std::chrono::milliseconds kStillLimit{100};
    static constexpr std::chrono::seconds kFinishLimit{2};

    // What one system's capture keeps besides the state below (its wake-ups, a flushing
    // thread), defined by that system.
    struct System;

    // At exit: finish() on the capture started last, not stopped; then, unless it gave up, fd 1
    // goes back to the original stdout (handBackAtExit()), so that what later atexit handlers and
    // static destructors print reaches it too, after everything before it.
    static void finishRunning();
    // This capture is the one that finishes at exit, from now on (the handler is registered with
    // the first), or no longer.
    void becomeRunning();
    void leaveRunning();
    // With the reader about to start: no round asked for or handled, the echo on if there is one.
    void beginRounds();
    // With mutex_ held: waits for the reader to hand round's bytes over, by the limits above from
    // begin; false when it gave up.
    bool awaitRound(std::unique_lock<std::mutex>& lock, std::uint64_t round,
                    std::chrono::steady_clock::time_point begin);
    // The reader: notes the round asked (when it moved), which owes the inPipe bytes now in the
    // pipe; handedOver() counts bytes handed on; completeRound() ends the round; endReading()
    // tells finish() that no reader runs any more.
    void noteRound(std::uint64_t asked, std::size_t inPipe);
    void handedOver(std::size_t size);
    void completeRound();
    void endReading();
    void stampProgress();
    // stop()'s first step: out of the running registry, stdout's buffer and a last round handed
    // on; false when nothing is captured. joinReader() then waits for the reader, joined or
    // detached at exit, once the system has closed the pipe's last write end.
    bool beginStop();
    void joinReader();

    // The system's part.
    static pid_t processId();
    // At exit: fd 1 back to saved_; where the reader then sees the pipe's end, it is let go.
    void handBackAtExit();
    void readLoop();
    bool pump();  // false at end of file
    void emit(const char* bytes, std::size_t size);
    void echo(const char* bytes, std::size_t size);

    Sink sink_;
    bool utf8Echo_ = false;
    bool echoIsSocket_ = false;
    int echoFd_ = -1;    // where the echo goes: the original stdout, or a non-blocking twin of it
    int saved_ = -1;     // the original fd 1, kept to restore it
    int readEnd_ = -1;
    std::atomic<pid_t> owner_{0};  // the process that started; a forked child has no reader
    std::thread reader_;

    std::atomic<bool> echoing_{false};
    std::atomic<std::uint64_t> requested_{0};  // finish() rounds asked for
    std::atomic<std::int64_t> progressNs_{0};  // steady clock, when the reader last moved bytes
    std::mutex mutex_;
    std::condition_variable roundDone_;
    std::uint64_t handled_ = 0;  // with mutex_: rounds whose bytes are all handed over
    bool reading_ = false;       // with mutex_: the reader runs

    // The reader's own: the round it works on, and the bytes it still owes that round.
    std::uint64_t seen_ = 0;
    std::size_t owed_ = 0;
    bool roundOpen_ = false;
    std::string utf8_;

    std::unique_ptr<System> system_;
};

}  // namespace drawkit
