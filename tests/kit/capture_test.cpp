// Stdout capture, in child processes whose stdout is a pipe or a terminal: every way of
// writing reaches the sink in order, and the echo keeps bytes or turns them into UTF-8.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "capture.h"

namespace {

const std::string kWritten = "printf \xCF\xF0\xE8\n" "puts\n" "cout\n" "write";

// In the child: captures, writes kWritten every way there is, and exits 0 when the sink got
// exactly those bytes.
[[noreturn]] void childWrites() {
    std::string seen;
    drawkit::StdoutCapture capture;
    std::string error;
    if (!capture.start([&](const char* b, std::size_t n) { seen.append(b, n); },
                       drawkit::StdoutCapture::Echo::original, error))
        _exit(3);
    std::printf("printf %s\n", "\xCF\xF0\xE8");
    std::puts("puts");
    std::cout << "cout\n";
    if (::write(1, "write", 5) != 5) _exit(4);
    capture.stop();
    _exit(seen == kWritten ? 0 : 5);
}

std::string readAll(int fd) {
    std::string all;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, std::size_t(n));
    return all;
}

int exitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Capture, PipeGetsTheExactBytes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], 1);
        ::close(ends[0]);
        ::close(ends[1]);
        childWrites();
    }
    ::close(ends[1]);
    const std::string echoed = readAll(ends[0]);
    ::close(ends[0]);
    EXPECT_EQ(exitCode(pid), 0) << "the sink saw every byte in order";
    EXPECT_EQ(echoed, kWritten);
}

TEST(Capture, TerminalGetsUtf8) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) childWrites();
    std::string echoed;
    char buffer[256];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) echoed.append(buffer, std::size_t(n));
    ::close(master);
    EXPECT_EQ(exitCode(pid), 0);
    // The terminal turns each line feed into CR LF.
    EXPECT_EQ(echoed, "printf При\r\nputs\r\ncout\r\nwrite");
}
