// The headless backend: no window and no wall clock. Sleep advances a virtual clock, keys and the
// pointer come from the caller, stdout is kept byte for byte, and a budget unwinds the program's
// main.
#include "drawkit/headless.h"

#include <vector>

#include "core/capture.h"
#include "core/kit.h"
#include "core/report.h"
#include "core/screenshot.h"

namespace drawkit {
namespace {

struct Unwind {};  // thrown through the program's main; not a std::exception

struct Session {
    headless::Config config;
    headless::Result result;
    bool active = false;
    bool stopRequested = false;
    std::size_t typedNext = 0, wheelNext = 0;  // the script's entries not yet handed to the kit
    StdoutCapture capture;
};

Session& session() {
    static Session* const instance = new Session;
    return *instance;
}

headless::Call record(const Call& call, std::int64_t time) {
    headless::Call out{call.op, {call.a[0], call.a[1], call.a[2], call.a[3], call.a[4], call.a[5]}, {}, {}, time};
    if (call.text) out.text = call.text;
    if (call.points && call.count > 0) out.points.assign(call.points, call.points + call.count);
    return out;
}

// Hands the kit the typing and wheel turns whose time has come.
void feedInput(Session& s) {
    const headless::Config& c = s.config;
    for (; s.typedNext < c.typed.size() && c.typed[s.typedNext].at <= s.result.time; ++s.typedNext)
        for (const char ch : c.typed[s.typedNext].cp1251) kit().typed.push(static_cast<unsigned char>(ch));
    for (; s.wheelNext < c.wheel.size() && c.wheel[s.wheelNext].at <= s.result.time; ++s.wheelNext)
        kit().wheel.turn(c.wheel[s.wheelNext].steps);
}

}  // namespace

namespace backend {

bool open(int width, int height, bool) {
    std::string error;
    if (!kit().makeSurfaces(width, height, error)) {
        report(error);
        return false;
    }
    Session& s = session();
    if (!s.active) return true;
    if (!s.capture.start([&s](const char* bytes, std::size_t size) {
            s.result.out.append(bytes, size);
            kit().writeConsole(bytes, size);
        }, StdoutCapture::Echo::none, error))
        note(error);
    return true;
}

void enter(const Call& call) {
    Session& s = session();
    if (!s.active) return;
    const headless::Config& c = s.config;
    if (s.stopRequested || (c.maxCalls && s.result.calls >= c.maxCalls) ||
        (c.maxMilliseconds && s.result.time >= c.maxMilliseconds))
        throw Unwind{};
    ++s.result.calls;
    feedInput(s);
    if (c.onCall) c.onCall(record(call, s.result.time));
}

void sleep(int milliseconds) { session().result.time += milliseconds; }

// The virtual clock counts the program's own pauses only.
void idle(int) {}

std::uint16_t key(int vk) {
    const Session& s = session();
    return s.active && s.config.keys ? s.config.keys(vk) : 0;
}

Pointer pointer() {
    const Session& s = session();
    return s.active && s.config.pointer ? s.config.pointer() : Pointer{0, 0, false};
}

double now() { return double(session().result.time); }

// The sound was read and is one the kit plays; there is no device to play it on.
bool playSound(const Sound*, std::string&) { return true; }

void fail(const char* message) {
    fatal(message);
    throw headless::Failure(message);
}

}  // namespace backend

namespace headless {

Result run(int (*entry)(), const Config& config) {
    Kit& k = kit();
    k.reset();
    Session& s = session();
    s.config = config;
    s.result = Result{};
    s.stopRequested = false;
    s.typedNext = s.wheelNext = 0;
    s.active = true;
    struct End {
        Session& s;
        ~End() {
            s.capture.stop();
            s.active = false;
        }
    } end{s};
    try {
        entry();
    } catch (const Unwind&) {
        s.result.stopped = true;
    }
    s.capture.stop();
    return s.result;
}

void stop() { session().stopRequested = true; }

std::int64_t now() { return session().result.time; }

int width() { return kit().handoff.canvas() ? kit().handoff.canvas()->width() : 0; }
int height() { return kit().handoff.canvas() ? kit().handoff.canvas()->height() : 0; }

Colour pixel(int x, int y) {
    const Rgb p = kit().handoff.canvas()->at(x, y);
    return Colour(p.r) | Colour(p.g) << 8 | Colour(p.b) << 16;
}

bool savePng(const char* path, bool withConsole, std::string* error) {
    Kit& k = kit();
    std::string why = "no canvas";
    bool ok = false;
    if (const Canvas* c = k.handoff.canvas())
        ok = withConsole ? saveShown(k, k.textCursor && cursorPhaseOn(now()), path, why)
                         : writePng(path, c->pixels(), c->width(), c->height(), c->stride(), why);
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace headless
}  // namespace drawkit
