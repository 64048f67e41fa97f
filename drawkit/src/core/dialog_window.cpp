/*
 * Runs a modal dialog to its answer on the calling thread. runDialog checks the request, computes
 * the layout, makes the picture and the window, then loops: repaint if the state is dirty, report
 * a moved focus, wait. During the wait the window hands its events to Run, which passes them on to
 * dialog::State; the loop learns the outcome from the answer left there or from the cancel flag.
 * askInDialog wraps this for a two-button question and translates the button's index into an
 * Answer.
 */
#include "core/dialog_window.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/keys.h"

namespace drawkit {
namespace {

// How long a wait lasts at most, so that a cancel is seen soon without a wake-up.
constexpr std::chrono::milliseconds kWait{50};

// The dialog's key for a virtual-key code, if it answers to that key (Enter of the number pad too).
std::optional<dialog::Key> dialogKey(int vk) {
    switch (vk) {
        case VK_RETURN: return dialog::Key::Enter;
        case VK_SPACE: return dialog::Key::Space;
        case VK_ESCAPE: return dialog::Key::Escape;
        case VK_TAB: return dialog::Key::Tab;
        case VK_LEFT: return dialog::Key::Left;
        case VK_RIGHT: return dialog::Key::Right;
        default: return std::nullopt;
    }
}

// The dialog's state, driven by its window's events.
class Run final : public DialogEvents {
  public:
    Run(const dialog::Layout& layout, const DialogRequest& request, const std::atomic<bool>* cancelled)
        : layout_(layout), state_(layout, request.defaultButton, request.cancelButton), cancelled_(cancelled) {}

    dialog::State& state() { return state_; }
    bool cancelled() const { return cancelled_ && cancelled_->load(); }

    void key(int vk, bool shift, bool repeat) override {
        // One wait can deliver several events, so each input checks ended() itself; without that,
        // a second key or click in the same batch could replace the first answer.
        if (const std::optional<dialog::Key> key = dialogKey(vk); key && !ended())
            state_.key({*key, shift, repeat});
    }
    void pointerDown(int x, int y) override {
        if (!ended()) state_.pointerDown(x, y);
    }
    void pointerMoved(int x, int y) override {
        if (!ended()) state_.pointerMoved(x, y);
    }
    void pointerUp(int x, int y) override {
        if (!ended()) state_.pointerUp(x, y);
    }
    void closeClicked() override {
        if (!ended()) state_.closeClicked();
    }
    void exposed() override { state_.exposed(); }
    void chosen(int button) override {
        if (button < 0 || std::size_t(button) >= layout_.buttons.size()) return;
        // The click goes through pointerDown and pointerUp, so it moves the focus and obeys
        // ended() like a real one. A box at x 18, 84 wide, is hit at 18 + 42 = 60.
        const dialog::Box& b = layout_.buttons[std::size_t(button)];
        pointerDown(b.x + b.w / 2, b.y + b.h / 2);
        pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    }
    bool ended() const override { return state_.answer() >= 0 || cancelled(); }

  private:
    // Held by reference: runDialog's layout is declared before its Run and so outlives it.
    const dialog::Layout& layout_;
    dialog::State state_;
    const std::atomic<bool>* const cancelled_;
};

}  // namespace

int runDialog(const DialogRequest& request, const Font& font, int scale, const OpenDialog& open,
              const std::atomic<bool>* cancelled, const std::function<void()>& idle, std::string& error) {
    if (!dialog::validate(request, error)) return -1;
    if (cancelled && cancelled->load()) return kDialogCancelled;
    scale = std::max(scale, 1);
    const dialog::TextMetrics metrics = dialog::metricsOf(font, scale);
    const dialog::Layout layout = dialog::layout(request.message, request.buttons, metrics, scale);
    const std::unique_ptr<dialog::Image> image = dialog::Image::create(font, layout.width, layout.height, error, scale);
    if (!image) return -1;
    const std::unique_ptr<DialogWindow> window = open(request, layout, error);
    if (!window) return -1;
    Run run(layout, request, cancelled);
    dialog::State& state = run.state();
    // No button has this index, so the first pass reports the initial focus before the first wait.
    int focused = -1;
    while (!run.ended()) {
        if (state.dirty()) {
            // Cleared before painting, so that anything that marks the state dirty during the
            // paint or blit stays noted for the next pass.
            state.painted();
            image->paint(request, layout, state, metrics);
            window->blit(image->pixels(), image->stride());
        }
        if (state.focused() != focused) {
            focused = state.focused();
            window->focused(focused);
        }
        window->wait(kWait, run);
        if (idle) idle();
    }
    // A cancel wins over an answer given in the same pass: the caller is leaving either way.
    return run.cancelled() ? kDialogCancelled : state.answer();
}

Answer askInDialog(const Question& question, int scale, const OpenDialog& open, const std::function<void()>& idle,
                   std::string& error) {
    if (!question.font) {
        error = "no font for the dialog";
        return Answer::failed;
    }
    const DialogRequest request{question.title, question.text, {"OK", "Cancel"}, 0, 1};
    const int choice = runDialog(request, *question.font, scale, open, question.cancelled, idle, error);
    // Tested before the general failure check, since kDialogCancelled is -2 and would pass for
    // one.
    if (choice == kDialogCancelled) return Answer::cancelled;
    if (choice < 0) return Answer::failed;
    return choice == 0 ? Answer::ok : Answer::cancel;
}

}  // namespace drawkit
