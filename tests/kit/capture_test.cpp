// Stdout capture, in child processes whose stdout is a pipe or a terminal: every way of
// writing reaches the sink in order, the echo keeps bytes or turns them into UTF-8, and no way
// out of the process loses the echo or hangs on it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <thread>

#include "core/capture.h"

namespace {

using drawkit::StdoutCapture;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::string kWritten = "printf \xCF\xF0\xE8\n" "puts\n" "cout\n" "write";

// In a child: starts capturing with the echo, the sink appending to seen and taking pause
// for each piece; exits 3 when it cannot.
void startEchoing(StdoutCapture& capture, std::string* seen = nullptr,
                  milliseconds pause = milliseconds(0)) {
    std::string error;
    const bool started = capture.start(
        [seen, pause](const char* b, std::size_t n) {
            if (seen) seen->append(b, n);
            std::this_thread::sleep_for(pause);
        },
        StdoutCapture::Echo::original, error);
    if (!started) _exit(3);
}

// In the child: captures, writes kWritten every way there is, and exits 0 when the sink got
// exactly those bytes.
[[noreturn]] void childWrites() {
    std::string seen;
    StdoutCapture capture;
    startEchoing(capture, &seen);
    std::printf("printf %s\n", "\xCF\xF0\xE8");
    std::puts("puts");
    std::cout << "cout\n";
    if (::write(1, "write", 5) != 5) _exit(4);
    capture.stop();
    _exit(seen == kWritten ? 0 : 5);
}

// Forks a child whose stdout is the write end of a new pipe; the parent gets the read end.
template <class Child>
pid_t spawnWithStdoutPipe(int& readEnd, Child child) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    std::fflush(nullptr);  // else the child would write the parent's buffered text again
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], 1);
        ::close(ends[0]);
        ::close(ends[1]);
        child();
        _exit(0);
    }
    ::close(ends[1]);
    readEnd = ends[0];
    return pid;
}

// Reads fd to its end, at most chunk bytes every gap, giving up after limit.
std::string readToEnd(int fd, std::size_t chunk = 1 << 16, milliseconds gap = milliseconds(0),
                      milliseconds limit = milliseconds(10000)) {
    const auto end = Clock::now() + limit;
    std::string all;
    std::string buffer(chunk, '\0');
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) break;
        const ssize_t n = ::read(fd, &buffer[0], chunk);
        if (n <= 0) break;
        all.append(buffer, 0, std::size_t(n));
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
    }
    return all;
}

// How the child ended, waiting for it at most bound; a child still running then is killed.
std::string ending(pid_t pid, milliseconds bound = milliseconds(10000)) {
    const auto end = Clock::now() + bound;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "still running after " + std::to_string(bound.count()) + " ms";
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::string numberedLines(int count) {
    std::string all;
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "line %05d of the numbered lines\n", i);
        all += line;
    }
    return all;
}

// Where two texts part, for a failure message that does not print both.
std::string firstDifference(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return "got " + std::to_string(got.size()) + " of " + std::to_string(expected.size()) +
           " bytes, the same up to byte " + std::to_string(at);
}

}  // namespace

TEST(Capture, PipeGetsTheExactBytes) {
    int out = -1;
    const pid_t pid = spawnWithStdoutPipe(out, childWrites);
    ASSERT_GE(pid, 0);
    const std::string echoed = readToEnd(out);
    ::close(out);
    EXPECT_EQ(ending(pid), "exit 0") << "the sink saw every byte in order";
    EXPECT_EQ(echoed, kWritten);
}

TEST(Capture, TerminalGetsUtf8) {
    int master = -1;
    std::fflush(nullptr);
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) childWrites();
    const std::string echoed = readToEnd(master);  // ends with EIO once the child is gone
    ::close(master);
    EXPECT_EQ(ending(pid), "exit 0");
    // The terminal turns each line feed into CR LF.
    EXPECT_EQ(echoed, "printf При\r\nputs\r\ncout\r\nwrite");
}

// The original stdout is a pipe that nobody reads, filled up: the echo cannot move, and still
// the process ends at once, and the sink gets everything.
TEST(Capture, EndsWhileNobodyReadsTheOriginalStdout) {
    struct Case {
        const char* name;
        bool stop;  // stop(), as the destructor does, and check the sink; else finish(), _exit
    };
    for (const Case& c : {Case{"finish() then _exit", false}, Case{"stop()", true}}) {
        SCOPED_TRACE(c.name);
        int out = -1;
        const pid_t pid = spawnWithStdoutPipe(out, [&c] {
            // More than the original stdout holds, less than it and the capture pipe together,
            // so that the program's own writes all return.
            const int echoRoom = ::fcntl(1, F_GETPIPE_SZ);
            std::string seen;
            StdoutCapture capture;
            startEchoing(capture, &seen);
            const std::string text(std::size_t(echoRoom + ::fcntl(1, F_GETPIPE_SZ) / 2), 'x');
            for (std::size_t at = 0; at < text.size();) {
                const ssize_t n = ::write(1, text.data() + at, text.size() - at);
                if (n <= 0) _exit(4);
                at += std::size_t(n);
            }
            if (!c.stop) {
                capture.finish();
                _exit(0);
            }
            capture.stop();
            _exit(seen == text ? 0 : 5);
        });
        ASSERT_GE(pid, 0);
        EXPECT_EQ(ending(pid, milliseconds(1000)), "exit 0");
        ::close(out);
    }
}

// As under `program | head -c 100`: the echo's reader takes 100 bytes and leaves while the
// program goes on writing. The program is not killed by SIGPIPE, keeps its own SIGPIPE
// disposition, and the sink gets everything.
TEST(Capture, EchoStopsWhenItsReaderLeaves) {
    int resume[2];
    ASSERT_EQ(::pipe(resume), 0);
    int out = -1;
    const std::string before = numberedLines(20), after = numberedLines(4000);
    const pid_t pid = spawnWithStdoutPipe(out, [&] {
        ::close(resume[1]);
        std::string seen;
        StdoutCapture capture;
        startEchoing(capture, &seen);
        std::fputs(before.c_str(), stdout);
        char go;
        if (::read(resume[0], &go, 1) != 1) _exit(4);
        std::fputs(after.c_str(), stdout);
        capture.stop();
        struct sigaction action{};
        ::sigaction(SIGPIPE, nullptr, &action);
        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        if (action.sa_handler != SIG_DFL || sigismember(&blocked, SIGPIPE)) _exit(6);
        _exit(seen == before + after ? 0 : 5);
    });
    ASSERT_GE(pid, 0);
    ::close(resume[0]);
    std::string head(100, '\0');
    for (std::size_t got = 0; got < head.size();) {
        const ssize_t n = ::read(out, &head[got], head.size() - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(out);
    EXPECT_EQ(head, before.substr(0, 100));
    ASSERT_EQ(::write(resume[1], "", 1), 1);
    ::close(resume[1]);
    EXPECT_EQ(ending(pid), "exit 0") << "signal 13 is SIGPIPE; exit 5: the sink missed text; "
                                        "exit 6: the program's SIGPIPE handling changed";
}

// Returning from main or calling exit() echoes every byte printed, in order; also to a reader
// that takes its time, as long as it keeps reading.
TEST(Capture, ExitEchoesEverything) {
    struct Case {
        const char* name;
        bool returnFromMain;  // else exit(0) from deep inside the program
        int lines;
        int runs;  // a lost echo depended on timing
        std::size_t readChunk;
        milliseconds readGap;
    };
    const Case cases[] = {
        {"exit()", false, 2000, 20, 1 << 16, milliseconds(0)},
        {"return from main", true, 2000, 20, 1 << 16, milliseconds(0)},
        {"exit() with a slow reader", false, 5000, 1, 4096, milliseconds(20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = numberedLines(c.lines);
        for (int run = 0, failed = 0; run < c.runs && !failed; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            int out = -1;
            const pid_t pid = spawnWithStdoutPipe(out, [&c] {
                // As in the kit, the capture lives on past main, and the sink (the console)
                // takes a moment, so that the reader lags behind the program.
                const auto program = [&c] {
                    startEchoing(*new StdoutCapture, nullptr, milliseconds(1));
                    for (int i = 0; i < c.lines; ++i) std::printf("line %05d of the numbered lines\n", i);
                    if (!c.returnFromMain) std::exit(0);
                    return 7;
                };
                std::exit(program());
            });
            ASSERT_GE(pid, 0);
            const std::string echoed = readToEnd(out, c.readChunk, c.readGap);
            ::close(out);
            const std::string how = ending(pid);
            EXPECT_EQ(how, c.returnFromMain ? "exit 7" : "exit 0");
            EXPECT_TRUE(echoed == expected) << firstDifference(echoed, expected);
            failed = how != (c.returnFromMain ? "exit 7" : "exit 0") || echoed != expected;
        }
    }
}

// finish() echoes what was written before it and no more; stop() after it hands the rest to the
// sink; finish() after stop() does nothing; and the capture starts again.
TEST(Capture, FinishStopAndStartAgain) {
    int out = -1;
    const pid_t pid = spawnWithStdoutPipe(out, [] {
        std::string seen;
        StdoutCapture capture;
        startEchoing(capture, &seen);
        std::fputs("before\n", stdout);
        capture.finish();
        capture.finish();
        std::fputs("after\n", stdout);
        capture.stop();
        capture.finish();
        std::fputs("restored\n", stdout);
        if (seen != "before\nafter\n") _exit(5);
        seen.clear();
        startEchoing(capture, &seen);
        std::fputs("again\n", stdout);
        capture.stop();
        _exit(seen == "again\n" ? 0 : 6);
    });
    ASSERT_GE(pid, 0);
    const std::string echoed = readToEnd(out);
    ::close(out);
    EXPECT_EQ(ending(pid), "exit 0") << "exit 5, 6: the sink missed text";
    EXPECT_EQ(echoed, "before\nrestored\nagain\n");
}
