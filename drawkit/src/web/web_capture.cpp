// Stdout in the page. The page's stdout device hands every byte the program writes to
// drawkit_page_stdout() as it is written (stdout is unbuffered while captured): the bytes go to
// the sink, and, as UTF-8, to the browser's console, which is this platform's original stdout,
// an entry a line however the line was written. A line not ended goes after a quiet second, or
// at exit. No pipe, no reader thread: the device writes on the program's own thread.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>

#include "core/capture.h"
#include "core/cp1251.h"
#include "web/web_page.h"

namespace drawkit {
namespace {

StdoutCapture::Sink* running = nullptr;  // the capture started last, not stopped

// UTF-8 of the line not yet ended and not yet in the browser's console. Never destroyed, so that
// what exit() flushes after the static destructors still has a place.
std::string& pending() {
    static std::string* line = new std::string;
    return *line;
}

// Writes the line not yet ended to the browser's console, as it is.
void logPending() {
    if (pending().empty()) return;
    drawkit_page_log(pending().c_str());
    pending().clear();
}

// At exit, what stdout still holds and the line not yet ended go to the console before the
// page says the program ended.
void logAtExit() {
    std::fflush(stdout);
    logPending();
}

}  // namespace
}  // namespace drawkit

// The page's stdout device, a byte at a time; a line goes to the console at its line feed, and
// a line not ended at the console's turn, which the page takes a while after its first byte.
extern "C" EMSCRIPTEN_KEEPALIVE void drawkit_page_stdout(int byte) {
    using namespace drawkit;
    static const bool atExit = std::atexit(logAtExit) == 0;
    (void)atExit;
    const char c = char(byte);
    if (running && *running) (*running)(&c, 1);
    if (c == '\n') {
        drawkit_page_log(pending().c_str());
        pending().clear();
        return;
    }
    if (pending().empty()) drawkit_page_log_soon();
    appendUtf8(pending(), &c, 1);
}

extern "C" EMSCRIPTEN_KEEPALIVE void drawkit_page_stdout_log() { drawkit::logPending(); }

namespace drawkit {

// Nothing of the pipe's state: no reader to wake, nothing to flush.
struct StdoutCapture::System {};

StdoutCapture::StdoutCapture() = default;

StdoutCapture::~StdoutCapture() { stop(); }

void StdoutCapture::nudge() {}

bool StdoutCapture::holdClosedStdout() { return false; }

bool StdoutCapture::start(Sink sink, Echo, std::string&) {
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    sink_ = std::move(sink);
    running = &sink_;
    return true;
}

bool StdoutCapture::finish() {
    std::fflush(stdout);
    logPending();
    return true;
}

void StdoutCapture::stop() {
    finish();
    if (running == &sink_) running = nullptr;
}

}  // namespace drawkit
