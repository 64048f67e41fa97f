// Stdout capture on Windows: C runtime descriptor 1 (and the process's standard output handle)
// is routed through an anonymous pipe, and a reader thread hands every byte to the sink, in order,
// and echoes it. Both ends are binary, so "\n" stays one byte and the echo passes the exact
// bytes on; to a console the echo goes as UTF-16, so that Russian reads right.
//
// stdout itself is fully buffered meanwhile: MinGW's printf writes an unbuffered stream one
// character at a time, a system call each (about 50 us under Wine). The program thread's kit
// calls flush it (nudge()); a thread of the capture's own flushes it every kFlushMs, for text
// written without a kit call after it, and before each finish() round.
//
// An anonymous pipe cannot be waited on, so the reader looks at the pipe with PeekNamedPipe and
// reads only what is there: the bytes a finish() round owes are then known exactly, since no
// read is ever in flight while it counts them. It looks when woken (a flush moved text, a round
// is asked for), often for a while after text came, and otherwise seldom: each look is a call
// into the system, and under Wine a round trip to its server.
#include "core/capture.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cp1251.h"
#include "windows/gdi.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

// Unwoken, the reader looks at an empty pipe this often: soon after text came, seldom when quiet.
constexpr DWORD kBusyPollMs = 1, kQuietPollMs = 50;
constexpr auto kBusySpell = std::chrono::milliseconds(50);
constexpr DWORD kFlushMs = 50;

std::mutex runningMutex;
StdoutCapture* running = nullptr;
std::atomic<HANDLE> runningReader{nullptr};  // the reader thread of the running capture

thread_local const StdoutCapture* currentReader = nullptr;

void stampProgress(std::atomic<std::int64_t>& stamp) {
    stamp.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

HANDLE osHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool isConsole(HANDLE h) {
    DWORD mode;
    return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// Flushes stdout if it holds text; true if it did. (The C runtime's FILE is open here; the
// universal one hides it, so there every call flushes.)
bool flushHeld() {
#ifdef _UCRT
    std::fflush(stdout);
    return true;
#else
    _lock_file(stdout);
    const bool held = stdout->_base && stdout->_ptr != stdout->_base;
    if (held) std::fflush(stdout);
    _unlock_file(stdout);
    return held;
#endif
}

}  // namespace

bool StdoutCapture::holdClosedStdout() {
    if (_get_osfhandle(1) != -1) return false;
    const int null = _open("NUL", _O_WRONLY | _O_BINARY);
    if (null >= 0 && null != 1) {
        _dup2(null, 1);
        _close(null);
    }
    return true;
}

bool StdoutCapture::start(Sink sink, Echo echo, std::string& error) {
    if (saved_ >= 0) {
        error = "stdout is captured already";
        return false;
    }
    std::fflush(stdout);
    saved_ = _dup(1);
    if (saved_ < 0) saved_ = _open("NUL", _O_WRONLY | _O_BINARY);  // stdout was closed
    int ends[2];
    if (saved_ < 0 || _pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT) != 0) {
        error = std::string("cannot capture stdout: ") + std::strerror(errno);
        if (saved_ >= 0) _close(saved_);
        saved_ = -1;
        return false;
    }
    _setmode(saved_, _O_BINARY);
    readEnd_ = ends[0];
    sink_ = std::move(sink);
    echoFd_ = echo == Echo::original ? saved_ : -1;
    utf8Echo_ = echoFd_ >= 0 && isConsole(osHandle(saved_));  // here: the echo is wide console text
    echoIsSocket_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_ = handled_ = seen_ = 0;
        roundOpen_ = false;
        progressNs_ = 0;
        echoing_ = echoFd_ >= 0;
        reading_ = true;
    }
    _dup2(ends[1], 1);
    _close(ends[1]);
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(1));  // for WriteFile(GetStdHandle(...)) too
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 12);
    owner_ = pid_t(GetCurrentProcessId());
    readerWake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader_ = std::thread([this] { readLoop(); });
    flushWake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    flusherStops_ = false;
    flushAsked_ = flushDone_ = 0;
    flusher_ = std::thread([this] { flushLoop(); });

    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(finishRunning); });
    std::lock_guard<std::mutex> lock(runningMutex);
    running = this;
    return true;
}

void StdoutCapture::echo(const char* bytes, std::size_t size) {
    const HANDLE out = osHandle(echoFd_);
    while (size > 0 && echoing_.load()) {
        DWORD n = 0;
        const DWORD part = DWORD(std::min<std::size_t>(size, 1 << 16));
        if (!WriteFile(out, bytes, part, &n, nullptr) || n == 0) {
            echoing_ = false;  // the original stdout is gone, or finish() gave up on it
            return;
        }
        stampProgress(progressNs_);
        bytes += n;
        size -= n;
    }
}

void StdoutCapture::emit(const char* bytes, std::size_t size) {
    sink_(bytes, size);
    if (!echoing_.load()) return;
    if (!utf8Echo_) return echo(bytes, size);
    std::wstring wide;
    for (std::size_t i = 0; i < size; ++i) wide.push_back(wchar_t(cp1251ToUnicode(static_cast<unsigned char>(bytes[i]))));
    DWORD written = 0;
    if (!WriteConsoleW(osHandle(echoFd_), wide.data(), DWORD(wide.size()), &written, nullptr)) echoing_ = false;
    stampProgress(progressNs_);
}

bool StdoutCapture::pump() {
    const HANDLE in = osHandle(readEnd_);
    char buffer[4096];
    for (;;) {
        // A finish() round owes the bytes in the pipe when it is seen: all written before it. So
        // the round is looked at first and the pipe after, or the count could miss the last
        // bytes written before the round.
        const std::uint64_t asked = requested_.load();
        DWORD inPipe = 0;
        const bool open = PeekNamedPipe(in, nullptr, 0, nullptr, &inPipe, nullptr);
        if (asked != seen_) {
            seen_ = asked;
            owed_ = inPipe;
            roundOpen_ = true;
            if (owed_ == 0) completeRound();
        }
        if (!open && inPipe == 0) {
            if (roundOpen_) completeRound();
            return false;  // every write end is closed
        }
        if (inPipe == 0) {
            if (roundOpen_) completeRound();
            return true;
        }
        DWORD n = 0;
        if (!ReadFile(in, buffer, std::min<DWORD>(inPipe, sizeof buffer), &n, nullptr) || n == 0) {
            if (roundOpen_) completeRound();
            return false;
        }
        stampProgress(progressNs_);
        emit(buffer, n);
        if (roundOpen_ && (owed_ -= std::min<std::size_t>(owed_, n)) == 0) completeRound();
    }
}

void StdoutCapture::readLoop() {
    currentReader = this;
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    runningReader = self;
    auto lastText = Clock::now();
    std::int64_t seenProgress = progressNs_.load();
    while (pump()) {
        if (progressNs_.load() != seenProgress) {
            seenProgress = progressNs_.load();
            lastText = Clock::now();
        }
        WaitForSingleObject(readerWake_, Clock::now() - lastText < kBusySpell ? kBusyPollMs : kQuietPollMs);
    }
    HANDLE expected = self;
    runningReader.compare_exchange_strong(expected, nullptr);
    if (self) CloseHandle(self);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reading_ = false;
    }
    roundDone_.notify_all();
}

void StdoutCapture::flushLoop() {
    while (!flusherStops_.load()) {
        WaitForSingleObject(flushWake_, kFlushMs);
        const std::uint64_t asked = flushAsked_.load();
        if (flushHeld()) SetEvent(readerWake_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            flushDone_ = asked;
        }
        roundDone_.notify_all();
    }
}

bool StdoutCapture::finish() {
    if (currentReader == this || owner_.load() != pid_t(GetCurrentProcessId())) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!reading_) return true;
    const Clock::time_point begin = Clock::now();
    // What the program wrote is in stdout's buffer first: the flusher moves it into the pipe,
    // unless the program holds stdout while the pipe is full, which the round below sorts out.
    const std::uint64_t flush = flushAsked_.fetch_add(1) + 1;
    SetEvent(flushWake_);
    roundDone_.wait_until(lock, begin + kStillLimit, [&] { return flushDone_.load() >= flush || !reading_; });
    const std::uint64_t round = requested_.fetch_add(1) + 1;
    SetEvent(readerWake_);
    if (awaitRound(lock, round, begin)) return true;
    // The original stdout takes nothing, or too slowly: stop echoing, and take the reader out of a
    // write that does not return, so that the sink gets the rest.
    echoing_ = false;
    if (HANDLE reader = runningReader.load()) CancelSynchronousIo(reader);
    return false;
}

void StdoutCapture::nudge() {
    if (readerWake_ && flushHeld()) SetEvent(readerWake_);
}

void StdoutCapture::finishRunning() {
    std::lock_guard<std::mutex> lock(runningMutex);
    if (!running || !running->finish() || running->echoFd_ < 0) return;
    _dup2(running->saved_, 1);
    _setmode(1, _O_BINARY);  // the bytes as they are, as the capture gave them
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(1));
}

void StdoutCapture::stop() {
    if (saved_ < 0) return;
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        if (running == this) running = nullptr;
    }
    std::fflush(stdout);
    finish();
    flusherStops_ = true;
    SetEvent(flushWake_);
    flusher_.join();
    CloseHandle(flushWake_);
    flushWake_ = nullptr;
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    _dup2(saved_, 1);  // closes the pipe's last write end: the reader sees the end
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(1));
    SetEvent(readerWake_);
    reader_.join();
    CloseHandle(readerWake_);
    readerWake_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    echoFd_ = -1;
    _close(saved_);
    _close(readEnd_);
    saved_ = readEnd_ = -1;
    owner_ = 0;
}

}  // namespace drawkit
