#include "core/capture.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cp1251.h"

namespace drawkit {
namespace {

using Clock = std::chrono::steady_clock;

thread_local const StdoutCapture* currentReader = nullptr;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A descriptor of our own on the original stdout, non-blocking, so that the reader can wait for
// room and still be woken; its flags touch no other process. Only pipes and terminals, which
// have no file offset to share; -1 for anything else or where it cannot be opened.
int nonBlockingTwin(int fd) {
    struct stat original{};
    if (::fstat(fd, &original) != 0) return -1;
    if (!S_ISFIFO(original.st_mode) && !(S_ISCHR(original.st_mode) && ::isatty(fd))) return -1;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int twin = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened{};
    if (twin >= 0 && (::fstat(twin, &opened) != 0 || opened.st_dev != original.st_dev ||
                      opened.st_ino != original.st_ino))
        closeFd(twin);
    return twin;
}

bool isSocket(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// The SIGPIPE that came with an EPIPE, pending on the reader, which blocks it.
void discardPipeSignal() {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    const timespec now{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
}

}  // namespace

// The eventfd by which finish() and stopping the echo wake the reader.
struct StdoutCapture::System {
    int wakeFd = -1;
    void wake() const {
        const std::uint64_t one = 1;
        const ssize_t written = ::write(wakeFd, &one, sizeof one);  // fails only when full: awake
        (void)written;
    }
    void clear() const {
        std::uint64_t count;
        const ssize_t got = ::read(wakeFd, &count, sizeof count);
        (void)got;
    }
};

StdoutCapture::StdoutCapture() : system_(std::make_unique<System>()) {}

StdoutCapture::~StdoutCapture() { stop(); }

pid_t StdoutCapture::processId() { return ::getpid(); }

// stdout is unbuffered here: nothing waits.
void StdoutCapture::nudge() {}

bool StdoutCapture::holdClosedStdout() {
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF) return false;
    const int null = ::open("/dev/null", O_WRONLY);  // the lowest free number: 1 itself
    if (null >= 0 && null != STDOUT_FILENO) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    return true;
}

bool StdoutCapture::start(Sink sink, Echo echo, std::string& error) {
    if (saved_ >= 0) {
        error = "stdout is captured already";
        return false;
    }
    int ends[2];
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ < 0 && errno == EBADF) saved_ = ::open("/dev/null", O_WRONLY);  // stdout was closed
    if (saved_ >= 0) system_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (system_->wakeFd < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot capture stdout: ") + std::strerror(errno);
        closeFd(saved_);
        closeFd(system_->wakeFd);
        return false;
    }
    ::fcntl(saved_, F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    readEnd_ = ends[0];
    sink_ = std::move(sink);
    if (echo == Echo::original) {
        // Without a twin the echo blocks while the original stdout is full; finish() still
        // gives up on it, but stop() then waits for it.
        echoFd_ = nonBlockingTwin(saved_);
        if (echoFd_ < 0) echoFd_ = saved_;
        echoIsSocket_ = isSocket(saved_);
        utf8Echo_ = ::isatty(saved_);
    } else {
        echoFd_ = -1;
        echoIsSocket_ = utf8Echo_ = false;
    }
    beginRounds();
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    owner_ = ::getpid();
    reader_ = std::thread([this] { readLoop(); });
    becomeRunning();
    return true;
}

void StdoutCapture::echo(const char* bytes, std::size_t size) {
    while (size > 0 && echoing_.load()) {
        const std::size_t part = std::min<std::size_t>(size, PIPE_BUF);
        const ssize_t n = echoIsSocket_ ? ::send(echoFd_, bytes, part, MSG_DONTWAIT | MSG_NOSIGNAL)
                                        : ::write(echoFd_, bytes, part);
        if (n > 0) {
            stampProgress();
            bytes += n;
            size -= std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Full: waits for room, or for finish() to stop the echo.
            pollfd fds[2] = {{echoFd_, POLLOUT, 0}, {system_->wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) system_->clear();
        } else {
            // The original stdout is gone (EPIPE: its reader left); the sink still gets the text.
            if (n < 0 && errno == EPIPE && !echoIsSocket_) discardPipeSignal();
            echoing_ = false;
        }
    }
}

void StdoutCapture::emit(const char* bytes, std::size_t size) {
    sink_(bytes, size);
    if (!echoing_.load()) return;
    if (!utf8Echo_) return echo(bytes, size);
    utf8_.clear();
    appendUtf8(utf8_, bytes, size);
    echo(utf8_.data(), utf8_.size());
}

bool StdoutCapture::pump() {
    char buffer[4096];
    for (;;) {
        // A finish() round owes the bytes in the pipe when it is seen: all written before it.
        const std::uint64_t asked = requested_.load();
        if (asked != seen_) {
            int inPipe = 0;
            noteRound(asked, ::ioctl(readEnd_, FIONREAD, &inPipe) == 0 ? std::size_t(inPipe) : SIZE_MAX);
        }
        const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
        if (n > 0) {
            stampProgress();
            emit(buffer, std::size_t(n));
            handedOver(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (roundOpen_) completeRound();  // the pipe is empty
        return n < 0 && errno == EAGAIN;  // 0: every write end is closed
    }
}

void StdoutCapture::readLoop() {
    currentReader = this;
    // An echo to a reader that left fails with EPIPE; the signal that comes with it must not
    // end the process, and the program's own SIGPIPE disposition stays as it is.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    pollfd fds[2] = {{readEnd_, POLLIN, 0}, {system_->wakeFd, POLLIN, 0}};
    while (pump()) {
        while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        if (fds[1].revents & POLLIN) system_->clear();
    }
    endReading();
}

bool StdoutCapture::finish() {
    // The sink cannot wait for its own reader; a forked child has no reader.
    if (currentReader == this || owner_.load() != ::getpid()) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!reading_) return true;
    const std::uint64_t round = requested_.fetch_add(1) + 1;
    system_->wake();
    if (awaitRound(lock, round, Clock::now())) return true;
    // The original stdout takes nothing, or too slowly: stop echoing, so that the reader moves on
    // and the sink gets the rest.
    echoing_ = false;
    system_->wake();
    return false;
}

void StdoutCapture::handBackAtExit() {
    ::dup2(saved_, STDOUT_FILENO);
    // The pipe's last write end is closed, so the reader ends on its own (or stays, while a child
    // holds a copy of the pipe): nothing waits for it, and no thread is left unjoined for a
    // thread checker to report.
    reader_.detach();
}

void StdoutCapture::stop() {
    if (!beginStop()) return;
    ::dup2(saved_, STDOUT_FILENO);  // closes the pipe's last write end: the reader sees the end
    joinReader();
    if (echoFd_ != saved_) closeFd(echoFd_);
    echoFd_ = -1;
    closeFd(saved_);
    closeFd(readEnd_);
    closeFd(system_->wakeFd);
    owner_ = 0;
}

}  // namespace drawkit
