// Stdout in the page. The page's stdout device hands every byte the program writes to
// drawkit_page_stdout() as it is written (stdout is unbuffered while captured): the bytes go to
// the sink, and, as UTF-8, to the browser's console, which is this platform's original stdout.
// No pipe, no reader thread: the device writes on the program's own thread.
#include <cstdio>
#include <string>

#include <emscripten.h>

#include "core/capture.h"
#include "core/cp1251.h"
#include "web/web_page.h"

namespace drawkit {
namespace {

StdoutCapture::Sink* running = nullptr;  // the capture started last, not stopped
std::string pending;                     // UTF-8 not yet in the browser's console

// Writes what is pending to the browser's console, a message per line; a line not yet ended
// goes as it is.
void logPending() {
    std::size_t begin = 0;
    while (begin < pending.size()) {
        std::size_t end = pending.find('\n', begin);
        const std::size_t next = end == std::string::npos ? pending.size() : end + 1;
        if (end == std::string::npos) end = pending.size();
        drawkit_page_log(pending.substr(begin, end - begin).c_str());
        begin = next;
    }
    pending.clear();
}

}  // namespace
}  // namespace drawkit

// The page's stdout device, a byte at a time; and its console's turn, which the page takes soon
// after the first byte not yet logged.
extern "C" EMSCRIPTEN_KEEPALIVE void drawkit_page_stdout(int byte) {
    using namespace drawkit;
    const char c = char(byte);
    if (running && *running) (*running)(&c, 1);
    if (pending.empty()) drawkit_page_log_soon();
    appendUtf8(pending, &c, 1);
}

extern "C" EMSCRIPTEN_KEEPALIVE void drawkit_page_stdout_log() { drawkit::logPending(); }

namespace drawkit {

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
