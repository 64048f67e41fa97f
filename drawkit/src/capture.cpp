/*
 * Swaps fd 1 for the write end of a pipe and passes what arrives at the read end to a sink, with
 * an optional echo to the saved stdout. The reader thread and drain() both empty the pipe through
 * readAvailable(), taking turns under one mutex. stop() ends the thread by restoring fd 1, which
 * brings the pipe to its end.
 */
#include "capture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cp1251.h"

namespace drawkit {
namespace {

void writeAll(int fd, const char* bytes, std::size_t size) {
    // A write may be partial: if 1000 of 4096 bytes go out, the next pass sends the other 3096.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the original stdout is gone; the console still shows the text
        bytes += n;
        size -= std::size_t(n);
    }
}

}  // namespace

bool StdoutCapture::start(Sink sink, Echo echo, std::string& error) {
    int ends[2];
    // Text still buffered from before the capture goes to the original stdout, not the sink.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ < 0 && errno == EBADF) saved_ = ::open("/dev/null", O_WRONLY);  // stdout was closed
    if (saved_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot capture stdout: ") + std::strerror(errno);
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        return false;
    }
    ::fcntl(saved_, F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    readEnd_ = ends[0];
    sink_ = std::move(sink);
    // A second name for saved_, not another descriptor, so stop() closes it once.
    original_ = echo == Echo::original ? saved_ : -1;
    utf8Echo_ = original_ >= 0 && ::isatty(original_);
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

void StdoutCapture::emit(const char* bytes, std::size_t size) {
    sink_(bytes, size);
    if (original_ < 0) return;
    if (!utf8Echo_) return writeAll(original_, bytes, size);
    // CP1251 has one byte per character, so a chunk boundary cannot split one.
    std::string utf8;
    appendUtf8(utf8, bytes, size);
    writeAll(original_, utf8.data(), utf8.size());
}

bool StdoutCapture::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
        if (n > 0) {
            emit(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0;  // EAGAIN: nothing more for now; 0: every write end is closed
    }
}

void StdoutCapture::readLoop() {
    pollfd fd{readEnd_, POLLIN, 0};
    for (;;) {
        if (::poll(&fd, 1, -1) < 0 && errno != EINTR) return;
        // Held through both read and sink call, so chunks keep their order. If drain() empties the
        // pipe first, the non-blocking read returns at once.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!readAvailable()) return;
    }
}

void StdoutCapture::drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (readEnd_ >= 0) readAvailable();
}

void StdoutCapture::stop() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);  // closes the pipe's last write end: the reader sees the end
    // The reader still uses both descriptors until it ends, so they are closed after the join.
    reader_.join();
    ::close(saved_);
    ::close(readEnd_);
    saved_ = readEnd_ = original_ = -1;
}

}  // namespace drawkit
