// Stdout capture: fd 1 is routed through a pipe, and a reader thread hands every byte written
// to stdout (printf, puts, std::cout, write(1, ...)) to a sink, in order.
#pragma once

#include <cstddef>
#include <functional>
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

    StdoutCapture() = default;
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    ~StdoutCapture() { stop(); }

    // Makes stdout unbuffered, so that text reaches the sink as soon as it is written.
    bool start(Sink sink, Echo echo, std::string& error);
    // Hands over everything written so far. Safe from any thread, while the reader runs.
    void drain();
    // Puts the original stdout back and waits for the reader to hand over the rest.
    void stop();

  private:
    void readLoop();
    bool readAvailable();  // with mutex_ held; false at end of file
    void emit(const char* bytes, std::size_t size);

    Sink sink_;
    bool utf8Echo_ = false;
    int original_ = -1;  // the original fd 1, or -1 without echo
    int saved_ = -1;     // the original fd 1, kept to restore it
    int readEnd_ = -1;
    std::mutex mutex_;
    std::thread reader_;
};

}  // namespace drawkit
