#include "core/report.h"

#include "core/system.h"

#include <cstdio>
#include <mutex>

namespace drawkit {
namespace {

struct Reports {
    std::mutex mutex;
    std::string lines;
};

// Never destroyed: reports come from atexit handlers and other threads at exit too.
Reports& reports() {
    static Reports* const instance = new Reports;
    return *instance;
}

void toStderr(const char* prefix, const std::string& text) { writeStderr(prefix + text + "\n"); }

}  // namespace

void report(const std::string& reason) {
    toStderr("drawkit: ", reason);
    Reports& r = reports();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.lines += reason + "\n";
}

void note(const std::string& reason) { toStderr("drawkit: ", reason); }

std::string fatal(const std::string& message) {
    toStderr("", message);
    std::string reasons = reported();
    if (reasons.empty()) return message;
    reasons.pop_back();  // the last line's end
    return message + "\n\n" + reasons;
}

std::string reported() {
    Reports& r = reports();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.lines;
}

}  // namespace drawkit
