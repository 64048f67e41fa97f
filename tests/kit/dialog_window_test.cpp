// The core's dialog loop in a scripted window: what the keys, the pointer and the page's own
// buttons answer, that the first answer stands and a cancel wins, when it paints and where the
// focus goes, and how the close question's answers come back.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dialog_window.h"
#include "core/font.h"
#include "drawkit/drawkit.h"

namespace {

using drawkit::DialogEvents;
using drawkit::DialogRequest;
using drawkit::DialogWindow;

// One wait's events.
using Pass = std::function<void(DialogEvents&)>;

// What the window saw, kept past its end.
struct Seen {
    // Opened is set by the factory that scripted() returns and closed by the window's destructor,
    // so both can be checked after runDialog has destroyed the window.
    bool opened = false, closed = false;
    int waits = 0, blits = 0;
    std::vector<int> focus;
    bool ranOut = false;  // the loop waited past the script
};

// A window that hands each wait the script's next pass; past its end it closes the dialog, so
// that a loop that should have ended does not spin.
class ScriptedWindow final : public DialogWindow {
  public:
    ScriptedWindow(std::vector<Pass> passes, Seen& seen) : passes_(std::move(passes)), seen_(seen) {}
    // Destruction is the sign of closing: if the loop returned with the window still alive, closed
    // would stay false and the key tests would fail.
    ~ScriptedWindow() override { seen_.closed = true; }
    void blit(const unsigned char* pixels, int stride) override {
        EXPECT_TRUE(pixels);
        EXPECT_GT(stride, 0);
        ++seen_.blits;
    }
    void focused(int button) override { seen_.focus.push_back(button); }
    void wait(std::chrono::milliseconds timeout, DialogEvents& events) override {
        // A cancel is an atomic flag that wakes nothing, so the loop has to come back from its
        // waits by itself; this bounds how long one wait may last.
        EXPECT_LE(timeout.count(), 50);
        // The count goes up for waits past the script too, so it equals the script's length just
        // when the loop ended at the last pass.
        const std::size_t at = std::size_t(seen_.waits++);
        if (at < passes_.size()) return passes_[at](events);
        seen_.ranOut = true;
        events.closeClicked();
    }

  private:
    std::vector<Pass> passes_;
    // Refers to the test's own Seen, which must outlive the window because the destructor still
    // writes to it.
    Seen& seen_;
};

// The two numbers are indices into the buttons: the default one, which has the focus at the start,
// then the one that Escape and closing the window answer.
const DialogRequest kClose{"title", "Close?", {"OK", "Cancel"}, 0, 1};
// The default sits in the middle, so a step left (to 0) and a step right (to 2) give different
// answers.
const DialogRequest kThree{"title", "Which?", {"One", "Two", "Three"}, 1, 2};

// Found at the first call and then shared, so boxOf() measures with the same font that run() gives
// the loop.
const drawkit::Font& font() {
    static const std::unique_ptr<drawkit::Font> font = [] {
        std::string error;
        auto found = drawkit::Font::find(error);
        EXPECT_TRUE(found) << error;
        return found;
    }();
    return *font;
}

drawkit::OpenDialog scripted(std::vector<Pass> passes, Seen& seen) {
    // The opener owns the script but holds Seen by reference. Each opening copies the passes into
    // its window, so the script would start again from its first pass.
    return [passes = std::move(passes), &seen](const DialogRequest&, const drawkit::dialog::Layout&,
                                               std::string&) -> std::unique_ptr<DialogWindow> {
        seen.opened = true;
        return std::make_unique<ScriptedWindow>(passes, seen);
    };
}

// Runs one dialog to its end and returns the button's index or the loop's negative or cancelled
// result unchanged; a cancelled dialog must leave the error empty as well.
int run(const DialogRequest& request, std::vector<Pass> passes, Seen& seen,
        const std::atomic<bool>* cancelled = nullptr, int* idles = nullptr) {
    std::string error;
    const int choice = drawkit::runDialog(request, font(), 1, scripted(std::move(passes), seen), cancelled,
                                          [idles] { if (idles) ++*idles; }, error);
    EXPECT_EQ(error, "");
    return choice;
}

Pass press(int vk, bool shift = false, bool repeat = false) {
    return [=](DialogEvents& e) { e.key(vk, shift, repeat); };
}
// Feeds two inputs to the same events object within one wait, so the second arrives before the
// loop can act on the first.
Pass both(Pass a, Pass b) {
    return [=](DialogEvents& e) {
        a(e);
        b(e);
    };
}

// A button's box, laid out as the loop lays it out.
drawkit::dialog::Box boxOf(const DialogRequest& request, int button) {
    // The metrics must come from the font the loop draws with, or the simulated clicks could miss
    // the button.
    const drawkit::dialog::TextMetrics metrics = drawkit::dialog::metricsOf(font());
    return drawkit::dialog::layout(request.message, request.buttons, metrics).buttons[std::size_t(button)];
}

TEST(DialogLoop, KeysAnswerByTheirVirtualKeyCodes) {
    const drawkit::dialog::Box cancel = boxOf(kClose, 1);
    // The middle of the Cancel button, well inside its box whatever the font's measures are.
    const int cx = cancel.x + cancel.w / 2, cy = cancel.y + cancel.h / 2;
    const struct {
        const char* name;
        const DialogRequest& request;
        std::vector<Pass> passes;
        int answer;
    } cases[] = {
        {"Enter answers the default", kClose, {press(VK_RETURN)}, 0},
        {"Space too", kClose, {press(VK_SPACE)}, 0},
        {"Escape answers Cancel", kClose, {press(VK_ESCAPE)}, 1},
        {"Tab moves the focus", kClose, {press(VK_TAB), press(VK_RETURN)}, 1},
        {"Shift+Tab backward, round the row", kThree, {press(VK_TAB, true), press(VK_TAB, true), press(VK_SPACE)}, 2},
        {"Right round the row", kThree, {press(VK_RIGHT), press(VK_RIGHT), press(VK_RETURN)}, 0},
        {"Left", kThree, {press(VK_LEFT), press(VK_RETURN)}, 0},
        {"a repeated Enter or Escape answers nothing", kThree,
         {press(VK_RETURN, false, true), press(VK_ESCAPE, false, true), press(VK_RIGHT), press(VK_RETURN)}, 2},
        {"other keys do nothing", kClose, {press('A'), press(VK_DOWN), press(VK_F12), press(VK_ESCAPE)}, 1},
        {"the first answer of a pass stands", kClose, {both(press(VK_ESCAPE), press(VK_RETURN))}, 1},
        {"the window's close answers Cancel", kThree, {[](DialogEvents& e) { e.closeClicked(); }}, 2},
        {"a click answers where it is let go over the pressed button", kClose,
         {[=](DialogEvents& e) { e.pointerDown(cx, cy); }, [=](DialogEvents& e) { e.pointerUp(cx, cy); }}, 1},
        {"a press dragged off answers nothing", kClose,
         {[=](DialogEvents& e) {
              // The release outside the button gives no answer, but the press has already moved
              // the focus to Cancel: the Enter in the next pass answers 1, not the default 0.
              e.pointerDown(cx, cy);
              e.pointerMoved(-5, -5);
              e.pointerUp(-5, -5);
          },
          press(VK_RETURN)},
         1},
        {"a button chosen by the platform's own control", kThree, {[](DialogEvents& e) { e.chosen(0); }}, 0},
        {"a choice of no button does nothing", kClose,
         {[](DialogEvents& e) {
              // With two buttons the valid indices are 0 and 1, so these lie just past either end;
              // the Enter that follows still finds the default focused and answers 0.
              e.chosen(2);
              e.chosen(-1);
          },
          press(VK_RETURN)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        // The passes are copied into the call, so their number can still be compared with the
        // waits below.
        EXPECT_EQ(run(c.request, c.passes, seen), c.answer);
        EXPECT_FALSE(seen.ranOut);
        EXPECT_EQ(seen.waits, int(c.passes.size())) << "the loop ends at the answer's pass";
        EXPECT_TRUE(seen.closed);
    }
}

TEST(DialogLoop, PaintsWhenWhatItShowsChangesAndTellsTheFocus) {
    Seen seen;
    int idles = 0;
    const Pass nothing = [](DialogEvents&) {};
    const Pass exposed = [](DialogEvents& e) { e.exposed(); };
    EXPECT_EQ(run(kThree, {nothing, nothing, press(VK_TAB), nothing, exposed, press(VK_ESCAPE)}, seen, nullptr, &idles),
              2);
    // The first picture, the focus move, the expose: nothing else paints.
    EXPECT_EQ(seen.blits, 3);
    // The starting focus on button 1 is told as well as the move; Tab then goes to button 2, which
    // is also the one Escape answers.
    EXPECT_EQ(seen.focus, (std::vector<int>{1, 2}));
    // Six passes give six calls, so the pass that brings the answer is followed by an idle call
    // too.
    EXPECT_EQ(idles, 6) << "idle after every wait";
}

TEST(DialogLoop, ACancelEndsItUnansweredAndWinsOverAnAnswer) {
    {
        SCOPED_TRACE("cancelled before: no window");
        std::atomic<bool> cancelled{true};
        Seen seen;
        EXPECT_EQ(run(kClose, {press(VK_RETURN)}, seen, &cancelled), drawkit::kDialogCancelled);
        EXPECT_FALSE(seen.opened);
    }
    {
        SCOPED_TRACE("cancelled during a wait, beside an answer");
        std::atomic<bool> cancelled{false};
        Seen seen;
        const Pass cancel = [&](DialogEvents& e) {
            // The answer comes before the cancel in the same pass, so this shows that a cancel
            // overrides an answer already taken, not just later ones.
            e.key(VK_RETURN, false, false);
            cancelled = true;
        };
        EXPECT_EQ(run(kClose, {press(VK_TAB), cancel}, seen, &cancelled), drawkit::kDialogCancelled);
        EXPECT_EQ(seen.waits, 2);
        EXPECT_TRUE(seen.closed);
    }
    {
        SCOPED_TRACE("inputs after the cancel count for nothing");
        std::atomic<bool> cancelled{false};
        Seen seen;
        const Pass cancel = [&](DialogEvents& e) {
            cancelled = true;
            // The events object sees the flag at once, within the pass, without waiting for the
            // loop to look at it.
            EXPECT_TRUE(e.ended());
            e.key(VK_ESCAPE, false, false);
        };
        EXPECT_EQ(run(kClose, {cancel}, seen, &cancelled), drawkit::kDialogCancelled);
    }
}

TEST(DialogLoop, FailsWithTheReasonWhenItCannotBeShown) {
    std::string error;
    bool opened = false;
    const drawkit::OpenDialog refuses = [&](const DialogRequest&, const drawkit::dialog::Layout&,
                                            std::string& why) -> std::unique_ptr<DialogWindow> {
        opened = true;
        why = "no display";
        return nullptr;
    };
    // The opener's reason must reach the caller's error unchanged. The null flag and null idle
    // function also show that both are optional.
    EXPECT_EQ(drawkit::runDialog(kClose, font(), 1, refuses, nullptr, nullptr, error), -1);
    EXPECT_EQ(error, "no display");
    // Both are reset so that the second half cannot pass on what the first left behind.
    error.clear();
    opened = false;
    // A request without buttons is turned down before the opener is called, so the error here
    // comes from the loop itself.
    const DialogRequest noButtons{"title", "text", {}, 0, 0};
    EXPECT_EQ(drawkit::runDialog(noButtons, font(), 1, refuses, nullptr, nullptr, error), -1);
    EXPECT_FALSE(opened);
    EXPECT_NE(error, "");
}

TEST(DialogLoop, TheCloseQuestionAsksOkAndCancelAndMapsTheAnswer) {
    std::atomic<bool> never{false}, cancelled{false};
    const struct {
        const char* name;
        Pass pass;
        drawkit::Answer answer;
    } cases[] = {
        {"OK", press(VK_RETURN), drawkit::Answer::ok},
        {"Cancel", press(VK_ESCAPE), drawkit::Answer::cancel},
        {"cancelled", [&](DialogEvents&) { cancelled = true; }, drawkit::Answer::cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case sets this flag from inside its pass, and the question points to it, so
        // each round has to start with it cleared.
        cancelled = false;
        Seen seen;
        DialogRequest asked;
        const drawkit::OpenDialog open = [&](const DialogRequest& request, const drawkit::dialog::Layout& layout,
                                             std::string& error) {
            // Keeps a copy of the request built from the question, then lets the scripted opener
            // make the window, so one run checks both the wording and the answer.
            asked = request;
            return scripted({c.pass}, seen)(request, layout, error);
        };
        std::string error;
        const drawkit::Question question{"the title", "the text", &font(), &cancelled};
        EXPECT_EQ(drawkit::askInDialog(question, 1, open, nullptr, error), c.answer);
        EXPECT_EQ(asked.title, "the title");
        EXPECT_EQ(asked.message, "the text");
        EXPECT_EQ(asked.buttons, (std::vector<std::string>{"OK", "Cancel"}));
        EXPECT_EQ(asked.defaultButton, 0);
        EXPECT_EQ(asked.cancelButton, 1);
    }
    std::string error;
    Seen seen;
    // Without a font the question fails before any window opens; the flag it points to stays
    // false, so the failure cannot be mistaken for a cancel.
    const drawkit::Question fontless{"t", "x", nullptr, &never};
    EXPECT_EQ(drawkit::askInDialog(fontless, 1, scripted({}, seen), nullptr, error), drawkit::Answer::failed);
    EXPECT_NE(error, "");
    EXPECT_FALSE(seen.opened);
}

}  // namespace
