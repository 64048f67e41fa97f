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

std::atomic<HANDLE> runningReader{nullptr};  // the reader thread of the running capture

thread_local const StdoutCapture* currentReader = nullptr;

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

// The reader's and the flusher's wake-ups, and the flusher: it alone may wait for stdout's lock
// while the pipe is full. Besides nudge(), it flushes stdout now and then and when finish() asks.
struct StdoutCapture::System {
    HANDLE flushWake = nullptr;   // an event: flush now, or stop
    HANDLE readerWake = nullptr;  // an event: the pipe has text, or finish() asks for a round
    std::thread flusher;
    std::atomic<bool> flusherStops{false};
    bool flushing = false;  // with the capture's mutex_: the flusher runs
    std::atomic<std::uint64_t> flushAsked{0}, flushDone{0};

    void flushLoop(StdoutCapture& capture);
};

StdoutCapture::StdoutCapture() : system_(std::make_unique<System>()) {}

StdoutCapture::~StdoutCapture() { stop(); }

pid_t StdoutCapture::processId() { return pid_t(GetCurrentProcessId()); }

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
    beginRounds();
    _dup2(ends[1], 1);
    _close(ends[1]);
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(1));  // for WriteFile(GetStdHandle(...)) too
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 12);
    owner_ = pid_t(GetCurrentProcessId());
    system_->readerWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader_ = std::thread([this] { readLoop(); });
    system_->flushWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    system_->flusherStops = false;
    system_->flushAsked = system_->flushDone = 0;
    system_->flushing = true;
    system_->flusher = std::thread([this] { system_->flushLoop(*this); });
    becomeRunning();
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
        stampProgress();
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
    stampProgress();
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
        noteRound(asked, inPipe);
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
        stampProgress();
        emit(buffer, n);
        handedOver(n);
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
        WaitForSingleObject(system_->readerWake, Clock::now() - lastText < kBusySpell ? kBusyPollMs : kQuietPollMs);
    }
    HANDLE expected = self;
    runningReader.compare_exchange_strong(expected, nullptr);
    if (self) CloseHandle(self);
    endReading();
}

void StdoutCapture::System::flushLoop(StdoutCapture& capture) {
    while (!flusherStops.load()) {
        WaitForSingleObject(flushWake, kFlushMs);
        const std::uint64_t asked = flushAsked.load();
        if (flushHeld()) SetEvent(readerWake);
        {
            std::lock_guard<std::mutex> lock(capture.mutex_);
            flushDone = asked;
        }
        capture.roundDone_.notify_all();
    }
    // Notified under the lock: once stop() sees the end, this thread touches the capture no more.
    std::lock_guard<std::mutex> lock(capture.mutex_);
    flushing = false;
    capture.roundDone_.notify_all();
}

bool StdoutCapture::finish() {
    if (currentReader == this || owner_.load() != pid_t(GetCurrentProcessId())) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!reading_) return true;
    const Clock::time_point begin = Clock::now();
    // What the program wrote is in stdout's buffer first: the flusher moves it into the pipe,
    // unless the program holds stdout while the pipe is full, which the round below sorts out.
    const std::uint64_t flush = system_->flushAsked.fetch_add(1) + 1;
    SetEvent(system_->flushWake);
    roundDone_.wait_until(lock, begin + kStillLimit,
                          [&] { return system_->flushDone.load() >= flush || !reading_ || !system_->flushing; });
    const std::uint64_t round = requested_.fetch_add(1) + 1;
    SetEvent(system_->readerWake);
    if (awaitRound(lock, round, begin)) return true;
    // The original stdout takes nothing, or too slowly: stop echoing, and take the reader out of a
    // write that does not return, so that the sink gets the rest.
    echoing_ = false;
    if (HANDLE reader = runningReader.load()) CancelSynchronousIo(reader);
    return false;
}

void StdoutCapture::nudge() {
    if (system_->readerWake && flushHeld()) SetEvent(system_->readerWake);
}

void StdoutCapture::handBackAtExit() {
    _dup2(saved_, 1);
    _setmode(1, _O_BINARY);  // the bytes as they are, as the capture gave them
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(1));
    // The pipe's last write end is closed, so the reader sees the end at its next look and ends
    // on its own, having handed on what the pipe held; the flusher is told to end, and what is
    // printed from now on waits in stdout's buffer for the C runtime's last flush, after
    // everything before it. Nothing waits for either thread, and neither is left unjoined.
    system_->flusherStops = true;
    SetEvent(system_->flushWake);
    system_->flusher.detach();
    SetEvent(system_->readerWake);
    reader_.detach();
}

void StdoutCapture::stop() {
    if (!beginStop()) return;
    system_->flusherStops = true;
    SetEvent(system_->flushWake);
    if (system_->flusher.joinable()) system_->flusher.join();
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    _dup2(saved_, 1);  // closes the pipe's last write end: the reader sees the end
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(1));
    SetEvent(system_->readerWake);
    joinReader();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        roundDone_.wait(lock, [this] { return !system_->flushing; });  // a flusher detached at exit
    }
    CloseHandle(system_->flushWake);
    CloseHandle(system_->readerWake);
    system_->flushWake = system_->readerWake = nullptr;
    echoFd_ = -1;
    _close(saved_);
    _close(readEnd_);
    saved_ = readEnd_ = -1;
    owner_ = 0;
}

}  // namespace drawkit
