// The kit's window as a browser page: the canvas in a frame with the program's path as its title
// and a close button (the page's template and web_library.js), the page's keys, typed text,
// pointer, focus and viewport as the window's events. The page has no threads for the kit: the
// core runs its loop in turns on the program's thread, and each wait() hands control back to
// the page.
//
// What it cannot do: run the page while the program computes without a kit call (the page has
// the program's one thread, and gets it back only in the kit's calls); go deeper than the
// browser's own stack (a wait suspends the program's stack, or in the .asyncify build for
// browsers without that, puts it aside in memory, which makes each level larger); keep time in
// a hidden tab. Chromium runs a hidden tab's timers once a second, so each pause there ends up to
// a second late (measured: quadbounce's 50 ms pauses ran late by a median of 950 ms, at most 998,
// one pause a second, where a visible tab's ended within 3.3 ms), and a tab the browser freezes
// ends none until it is thawed. Keys count only while the page has the focus.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/platform.h"
#include "core/wav.h"
#include "core/present.h"
#include "web/web_dialog.h"
#include "web/web_keys.h"
#include "web/web_page.h"

namespace drawkit {
namespace {

class WebPlatform final : public Platform {
  public:
    bool threaded() const override { return false; }

    std::string programPath() override {
        char path[2048];
        drawkit_page_path(path, sizeof path);
        return path;
    }

    std::string start(int, int, bool, const std::string& title, WindowEvents& events) override {
        if (!drawkit_page_start(title.c_str())) return "the page has no canvas to draw in";
        events_ = &events;
        return "";
    }

    void abandon() override {
        drawkit_page_stop();
        events_ = nullptr;
    }

    // The viewport is the screen; the frame is the page's frame round the canvas; the dense factor
    // is the device pixel ratio's, by the kit's rule for a screen's density.
    Screen screen() override {
        Screen s;
        int frame[4] = {}, ratio = 1000;
        drawkit_page_screen(&s.usable.width, &s.usable.height, frame, &ratio);
        s.frame = {frame[0], frame[1], frame[2], frame[3]};
        s.framed = true;
        s.dense = denseScale(96.0 * ratio / 1000, nullptr);
        return s;
    }

    void resize(int width, int height, const ScreenArea*) override { drawkit_page_resize(width, height); }

    void show() override { drawkit_page_show(); }

    void wait(std::chrono::steady_clock::duration timeout) override {
        handEvents();
        drawkit_page_wait(std::chrono::duration<double, std::milli>(timeout).count());
        handEvents();
    }

    // Nothing to wake: the core's calls and the page's events take turns on one thread.
    void wake() override {}

    // The rows as the page's RGBA bytes.
    void present(const Pixels& picture, int first, int last) override {
        if (first >= last) return;
        rgba_.resize(std::size_t(last - first) * picture.width * 4);
        toRgba(picture.data + std::size_t(first) * picture.stride, picture.stride, picture.width, last - first,
               rgba_.data());
        drawkit_page_present(rgba_.data(), picture.width, first, last);
    }

    Answer ask(const Question& question, std::string& error) override {
        const Answer answer = askInDialog(question, screen().dense, pageDialog([this](const PageEvent& e) { hand(e); }),
                                          [this] { events_->idle(); }, error);
        if (answer == Answer::cancel) drawkit_page_show();
        return answer;
    }

    // The page's user has no working folder: the picture becomes a download.
    void pictureSaved(const std::string& path) override { drawkit_page_download(path.c_str()); }

    bool playSound(const Sound* sound, std::string& error) override {
        const int played = sound ? drawkit_page_sound(sound->samples.data(), int(sound->samples.size()), sound->rate,
                                                      sound->channels, sound->bits)
                                 : drawkit_page_sound(nullptr, 0, 0, 0, 0);
        if (!played) error = "no audio device (the page has no Web Audio)";
        return played != 0;
    }

    void showFailure(const Question& failure) override {
        drawkit_page_failure(failure.title.c_str(), failure.text.c_str());
    }

  private:
    void handEvents() {
        for (PageEvent e; drawkit_page_next(&e), e.type != PageEvent::none;) hand(e);
    }

    void hand(const PageEvent& e) {
        switch (e.type) {
            case PageEvent::key: events_->key(vkOfCode(e.code), e.a != 0); break;
            case PageEvent::focusLost: events_->focusLost(); break;
            case PageEvent::closeAsked: events_->closeAsked(); break;
            case PageEvent::saveAsked: events_->saveAsked(); break;
            case PageEvent::screenChanged: events_->screenChanged(); break;
            case PageEvent::pointerMoved: events_->pointer(e.a, e.b, e.c != 0); break;
            case PageEvent::button:
                if (const int vk = vkOfMouseButton(e.a)) events_->key(vk, e.b != 0);
                break;
            case PageEvent::textTyped: events_->typed(char32_t(e.a)); break;
            case PageEvent::wheelTurned: events_->wheel(e.a / 1000.0); break;
            default: break;
        }
    }

    WindowEvents* events_ = nullptr;
    std::vector<std::uint8_t> rgba_;  // the rows being presented
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<WebPlatform>(); }

}  // namespace drawkit

// main returned (the page's asynchronous call of it): the run ends as a return from main does.
extern "C" EMSCRIPTEN_KEEPALIVE void drawkit_page_exit(int code) { std::exit(code); }
