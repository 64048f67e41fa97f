// The dialog's behaviour with no display: its answers to keys, clicks and the window's close, its
// focus moves, when it needs a repaint, its request check, and what its picture shows in each
// state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/font.h"
#include "posix/cairo_dialog.h"

namespace {

using drawkit::DialogRequest;
using drawkit::dialog::Box;
using drawkit::dialog::Key;
using drawkit::dialog::KeyInput;
using drawkit::dialog::Layout;
using drawkit::dialog::State;
using drawkit::dialog::TextMetrics;

const std::string kQuestion = "Функция main() не завершена. Программа все еще работает. Прервать?    ";

// A made-up font: every character 10 pixels wide, lines 16 high.
TextMetrics monospace() {
    TextMetrics m;
    m.ascent = 12;
    m.height = 16;
    m.width = [](std::string_view run) {
        double sum = 0;
        // Adds 10 at a character's first byte and nothing at its continuation bytes, which counts
        // characters without decoding them: Ж is two bytes and 10 pixels wide.
        for (const char c : run) sum += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 10;
        return sum;
    };
    return m;
}

// The layout's boxes and the request's buttons share their indices, so the two belong together: a
// layout made for other labels or another font would put the clicks in the wrong places.
struct Dialog {
    DialogRequest request;
    Layout layout;
};

Dialog dialogOf(std::vector<std::string> buttons, int defaultButton, int cancelButton) {
    Dialog d;
    d.request.title = "drawkit";
    d.request.message = kQuestion;
    d.request.buttons = std::move(buttons);
    d.request.defaultButton = defaultButton;
    d.request.cancelButton = cancelButton;
    // Reads the labels from the request, because the parameter has already been moved from. The
    // request therefore has to be filled in before this call.
    d.layout = drawkit::dialog::layout(d.request.message, d.request.buttons, monospace());
    return d;
}

// The close question as the kit asks it.
const Dialog kClose = dialogOf({"OK", "Cancel"}, 0, 1);
// Three buttons, the cancel one in the middle: a step forward and a step back differ, and the
// cancel button is neither the first nor the last.
const Dialog kThree = dialogOf({"Save", "Discard", "Close"}, 0, 1);

// One input; a pointer input lands on button spot's centre, or with kOff on the message.
struct Input {
    // KeyDown uses key; Down, Move and Up use spot; Close and Expose use neither. The order of the
    // members matters, as the helpers below fill them by position.
    enum Kind { KeyDown, Down, Move, Up, Close, Expose } kind;
    KeyInput key;
    int spot = 0;
};
// Negative, so that it can't be a button's index; apply tests the sign to tell the message from
// the buttons.
constexpr int kOff = -1;

Input press(Key key, bool shift = false, bool repeat = false) { return {Input::KeyDown, {key, shift, repeat}}; }
Input down(int spot) { return {Input::Down, {}, spot}; }
Input move(int spot) { return {Input::Move, {}, spot}; }
Input up(int spot) { return {Input::Up, {}, spot}; }
const Input kCloseClick{Input::Close, {}};
const Input kExpose{Input::Expose, {}};

// Turns an abstract input into the call a window would make. The starting point is the top-left
// corner of the message, which the first test below confirms is on no button; a spot of 0 or more
// replaces it with that button's centre. Keys, close and expose carry the default spot 0, so a
// point is worked out for them too but not used.
void apply(State& state, const Layout& layout, const Input& input) {
    int x = layout.textLeft, y = layout.textTop;
    if (input.spot >= 0) {
        const Box& b = layout.buttons.at(input.spot);
        x = b.x + b.w / 2;
        y = b.y + b.h / 2;
    }
    switch (input.kind) {
        case Input::KeyDown: state.key(input.key); break;
        case Input::Down: state.pointerDown(x, y); break;
        case Input::Move: state.pointerMoved(x, y); break;
        case Input::Up: state.pointerUp(x, y); break;
        case Input::Close: state.closeClicked(); break;
        case Input::Expose: state.exposed(); break;
    }
}

// Plays the inputs on a fresh state and returns it for checking. The starting focus is an argument
// and does not come from the request's default button, so a test can begin on any button. It does
// not call painted(), so the result's dirty() says nothing about the last input alone.
State run(const Dialog& d, int focus, const std::vector<Input>& inputs) {
    State state(d.layout, focus, d.request.cancelButton);
    for (const Input& input : inputs) apply(state, d.layout, input);
    return state;
}

TEST(DialogState, StartsUnansweredOnTheDefaultButton) {
    // The tests below depend on this: if the message's corner were on a button, inputs sent with
    // kOff would press or release it.
    ASSERT_EQ(drawkit::dialog::buttonAt(kClose.layout, kClose.layout.textLeft, kClose.layout.textTop), -1);
    // Starting on 1 as well as 0 shows that the focus is taken from the constructor's argument.
    for (const int focus : {0, 1}) {
        const State state(kClose.layout, focus, 1);
        EXPECT_EQ(state.focused(), focus);
        EXPECT_EQ(state.answer(), -1);
        EXPECT_EQ(state.pressed(), -1);
        EXPECT_FALSE(state.overPressed());
        EXPECT_TRUE(state.dirty()) << "not yet painted";
    }
}

TEST(DialogState, EnterSpaceAndEscapeAnswerUnlessRepeated) {
    struct Case {
        const Dialog* dialog;
        Key key;
        bool repeat;
        int focus;
        int answer;
    };
    // Enter, keypad Enter and Space answer the focused button, Escape the cancel button whatever
    // has the focus. With three buttons Escape must give 1, the middle one, from focus 0 and from
    // focus 2, so answering the first, the last or the focused button would fail. A repeated key
    // leaves the answer at -1.
    const std::vector<Case> cases = {
        {&kClose, Key::Enter, false, 0, 0},        {&kClose, Key::Enter, false, 1, 1},
        {&kClose, Key::Enter, true, 0, -1},        {&kClose, Key::Enter, true, 1, -1},
        {&kClose, Key::KeypadEnter, false, 0, 0},  {&kClose, Key::KeypadEnter, false, 1, 1},
        {&kClose, Key::KeypadEnter, true, 0, -1},  {&kClose, Key::KeypadEnter, true, 1, -1},
        {&kClose, Key::Space, false, 0, 0},        {&kClose, Key::Space, false, 1, 1},
        {&kClose, Key::Space, true, 0, -1},        {&kClose, Key::Space, true, 1, -1},
        {&kClose, Key::Escape, false, 0, 1},       {&kClose, Key::Escape, false, 1, 1},
        {&kClose, Key::Escape, true, 0, -1},       {&kClose, Key::Escape, true, 1, -1},
        {&kThree, Key::Enter, false, 2, 2},        {&kThree, Key::Escape, false, 0, 1},
        {&kThree, Key::Escape, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dialog->request.buttons.size() << " buttons, key "
                                          << int(c.key) << (c.repeat ? " repeated" : "") << ", focus " << c.focus);
        const State state = run(*c.dialog, c.focus, {press(c.key, false, c.repeat)});
        EXPECT_EQ(state.answer(), c.answer);
        // Answering does not move the focus: Escape from button 0 answers 1 and still leaves 0
        // focused.
        EXPECT_EQ(state.focused(), c.focus);
    }
}

TEST(DialogState, TabAndArrowsMoveTheFocusRoundTheRow) {
    struct Case {
        const Dialog* dialog;
        int focus;
        std::vector<Input> keys;
        int focused;
    };
    const Input tab = press(Key::Tab), backTab = press(Key::Tab, true);
    const Input left = press(Key::Left), right = press(Key::Right);
    // The focus goes round at both ends: forward from 2 gives 0, back from 0 gives 2. The mixed
    // row from 1 goes to 2, then 0, then back to 2. With two buttons both directions lead to the
    // same place, so it takes the three-button rows to tell left from right.
    const std::vector<Case> cases = {
        {&kThree, 0, {tab}, 1},
        {&kThree, 1, {tab}, 2},
        {&kThree, 2, {tab}, 0},
        {&kThree, 0, {backTab}, 2},
        {&kThree, 1, {backTab}, 0},
        {&kThree, 2, {backTab}, 1},
        {&kThree, 0, {right}, 1},
        {&kThree, 2, {right}, 0},
        {&kThree, 1, {left}, 0},
        {&kThree, 0, {left}, 2},
        {&kThree, 0, {tab, tab, tab}, 0},
        {&kThree, 0, {backTab, backTab}, 1},
        {&kThree, 1, {right, right, left}, 2},
        {&kThree, 0, {press(Key::Tab, false, true)}, 1},  // a held Tab keeps moving
        {&kThree, 0, {press(Key::Left, true)}, 2},        // Shift changes only Tab
        {&kClose, 0, {tab}, 1},
        {&kClose, 1, {tab}, 0},
        {&kClose, 0, {left}, 1},
        {&kClose, 1, {right}, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const State state = run(*c.dialog, c.focus, c.keys);
        EXPECT_EQ(state.focused(), c.focused);
        // Moving the focus must not answer, or a Tab would close the dialog.
        EXPECT_EQ(state.answer(), -1);
    }
}

TEST(DialogState, AClickAnswersOnlyWhenReleasedOverThePressedButton) {
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        int answer;
        int focused;
    };
    // A press moves the focus to the button under it and the focus stays there even if the click
    // is missed; a press on no button leaves it at 0. The release is judged by its own position:
    // in "moved off Cancel, released on it" no move brings the pointer back first, and the click
    // still counts.
    const std::vector<Case> cases = {
        {"OK clicked", {down(0), up(0)}, 0, 0},
        {"Cancel clicked", {down(1), up(1)}, 1, 1},
        {"pressed on OK, released on Cancel", {down(0), up(1)}, -1, 0},
        {"pressed on Cancel, released on OK", {down(1), up(0)}, -1, 1},
        {"pressed on Cancel, released off the buttons", {down(1), up(kOff)}, -1, 1},
        {"pressed off the buttons, released on OK", {down(kOff), up(0)}, -1, 0},
        {"pressed off the buttons, released on Cancel", {down(kOff), up(1)}, -1, 0},
        {"released with nothing pressed", {up(1)}, -1, 0},
        {"moved off Cancel and back", {down(1), move(kOff), move(1), up(1)}, 1, 1},
        {"moved off Cancel, released there", {down(1), move(kOff), up(kOff)}, -1, 1},
        {"moved off Cancel, released on it", {down(1), move(kOff), up(1)}, 1, 1},
        {"moved from OK onto Cancel", {down(0), move(1), up(1)}, -1, 0},
        {"a missed click, then Cancel clicked", {down(0), up(kOff), down(1), up(1)}, 1, 1},
        {"a click off the buttons, then Enter", {down(kOff), up(kOff), press(Key::Enter)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus starts on OK, so a final focus of 1 can have come from nothing but the press
        // on Cancel.
        const State state = run(kClose, 0, c.inputs);
        EXPECT_EQ(state.answer(), c.answer);
        EXPECT_EQ(state.focused(), c.focused);
        // A release disarms the button whether or not it answered. Otherwise a later release over
        // that button, with no press of its own, could still answer.
        EXPECT_EQ(state.pressed(), -1) << "still armed after the release";
        EXPECT_FALSE(state.overPressed());
    }
}

TEST(DialogState, TheWindowsCloseAnswersTheCancelButton) {
    struct Case {
        const Dialog* dialog;
        int focus;
        std::vector<Input> before;
    };
    // The three-button rows have their cancel button in the middle, and one row starts with the
    // focus past it, so an answer taken from the focus or from the end of the row would fail. A
    // button held down when the window is closed must not answer in its place.
    const std::vector<Case> cases = {
        {&kClose, 0, {}},
        {&kClose, 1, {}},
        {&kClose, 0, {down(0)}},  // while OK is held down
        {&kThree, 0, {}},
        {&kThree, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<Input> inputs = c.before;
        // Added after the other inputs, so the close acts on whatever state they left, an armed
        // button included.
        inputs.push_back(kCloseClick);
        const State state = run(*c.dialog, c.focus, inputs);
        EXPECT_EQ(state.answer(), c.dialog->request.cancelButton)
            << c.dialog->request.buttons.size() << " buttons, focus " << c.focus;
    }
}

// Each step after a paint: what the state shows then, and whether that needs a repaint.
TEST(DialogState, AsksForARepaintWhenWhatItShowsChanges) {
    struct Step {
        Input input;
        int focused, pressed;
        bool over, dirty;
    };
    // One state runs through the whole list, so a row's expectations build on the rows before it
    // and a row can't be moved or dropped by itself. Pressing Cancel changes focus, pressed and
    // over together. The later Left moves the focus back to OK while Cancel stays armed under the
    // pointer, which shows that focus and pressed are kept apart.
    const std::vector<Step> steps = {
        {kExpose, 0, -1, false, true},
        {move(1), 0, -1, false, false},  // nothing pressed: the pointer alone changes nothing
        {move(kOff), 0, -1, false, false},
        {press(Key::Enter, false, true), 0, -1, false, false},
        {press(Key::Right), 1, -1, false, true},
        {press(Key::Tab, true), 0, -1, false, true},
        {down(1), 1, 1, true, true},
        {move(1), 1, 1, true, false},
        {move(kOff), 1, 1, false, true},
        {move(kOff), 1, 1, false, false},
        {move(0), 1, 1, false, false},  // over another button: Cancel still shown raised
        {move(1), 1, 1, true, true},
        {press(Key::Left), 0, 1, true, true},
        {up(kOff), 0, -1, false, true},
        {kExpose, 0, -1, false, true},
    };
    State state(kClose.layout, 0, 1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Clears the mark before each input, so dirty() afterwards tells about this step alone. It
        // also clears the mark that a new state starts with.
        state.painted();
        apply(state, kClose.layout, s.input);
        EXPECT_EQ(state.focused(), s.focused);
        EXPECT_EQ(state.pressed(), s.pressed);
        EXPECT_EQ(state.overPressed(), s.over);
        EXPECT_EQ(state.dirty(), s.dirty);
        // Holds to the end of the list because the Enter is a repeated one and the release lands
        // off the armed button.
        EXPECT_EQ(state.answer(), -1);
    }
}

TEST(DialogRequest, NeedsAButtonAndDefaultAndCancelAmongThem) {
    struct Case {
        std::vector<std::string> buttons;
        int defaultButton, cancelButton;
        bool valid;
    };
    // Valid indices run from 0 to one less than the number of buttons, so with two buttons 2 and
    // -1 are both refused, for the default and the cancel button alike. One button may serve as
    // both, and with no buttons even index 0 is refused.
    const std::vector<Case> cases = {
        {{"OK", "Cancel"}, 0, 1, true},
        {{"OK"}, 0, 0, true},
        {{"A", "B", "C"}, 2, 0, true},
        {{}, 0, 0, false},
        {{"OK", "Cancel"}, 2, 1, false},
        {{"OK", "Cancel"}, -1, 1, false},
        {{"OK", "Cancel"}, 0, 2, false},
        {{"OK", "Cancel"}, 0, -1, false},
    };
    for (const Case& c : cases) {
        DialogRequest request;
        request.message = kQuestion;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        request.cancelButton = c.cancelButton;
        std::string error;
        SCOPED_TRACE(::testing::Message() << c.buttons.size() << " buttons, default " << c.defaultButton
                                          << ", cancel " << c.cancelButton);
        EXPECT_EQ(drawkit::dialog::validate(request, error), c.valid);
        // The error text must be there exactly when the request is refused, so a caller always has
        // a reason to show.
        EXPECT_EQ(error.empty(), c.valid) << error;
    }
}

// The dialog's look: the kit's colours, a 2-pixel blue frame on the focused button, the pressed
// face only while the pointer is over the armed button.
constexpr std::uint32_t kBackground = 0xF0F0F0, kFace = 0xE1E1E1, kEdge = 0xADADAD, kFocusFace = 0xE5F1FB,
                        kFocusEdge = 0x0078D7, kPressedFace = 0xCCE4F7;

std::uint32_t pixel(const drawkit::dialog::Image& image, int x, int y) {
    std::uint32_t p;
    // stride is the length of a row in bytes and may be more than four times the width, so rows
    // are stepped by it. Copying with memcpy reads the four bytes without needing an aligned
    // pointer of the pixel's type.
    std::memcpy(&p, image.pixels() + std::size_t(y) * image.stride() + std::size_t(x) * 4, 4);
    // Drops the top byte, leaving 0xRRGGBB to compare with the colours above.
    return p & 0xFFFFFF;
}

// The darkest green level in a box of the picture: low where there is text.
int darkest(const drawkit::dialog::Image& image, const Box& box) {
    // An empty box gives 255, the lightest level, so a check for text in it fails instead of
    // passing unnoticed.
    int out = 255;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) out = std::min(out, int((pixel(image, x, y) >> 8) & 0xFF));
    return out;
}

TEST(DialogImage, FramesTheFocusedButtonAndPressesTheArmedOneUnderThePointer) {
    std::string error;
    const std::unique_ptr<drawkit::Font> font = drawkit::Font::find(error);
    ASSERT_TRUE(font) << error;
    const TextMetrics metrics = drawkit::dialog::metricsOf(*font);
    DialogRequest request = kClose.request;
    // Laid out again with the real font, as kClose.layout was measured with the made-up one and
    // its boxes would not match the picture.
    const Layout layout = drawkit::dialog::layout(request.message, request.buttons, metrics);
    const std::unique_ptr<drawkit::dialog::Image> image =
        drawkit::dialog::Image::create(*font, layout.width, layout.height, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width(), layout.width);
    ASSERT_EQ(image->height(), layout.height);

    struct Case {
        const char* name;
        int focus;
        std::vector<Input> inputs;
        std::vector<std::uint32_t> faces;  // of each button
    };
    // Pairs the request with this layout, so that run aims its clicks at the boxes that are
    // painted.
    const Dialog d{request, layout};
    // The press on Cancel takes the focus from OK, so OK is plain in the last three rows although
    // they start with it focused. Once the pointer leaves, Cancel goes back to the focused face
    // and not the plain one, because the focus stayed on it.
    const std::vector<Case> cases = {
        {"OK focused", 0, {}, {kFocusFace, kFace}},
        {"Cancel focused", 1, {}, {kFace, kFocusFace}},
        {"Cancel pressed", 0, {down(1)}, {kFace, kPressedFace}},
        {"Cancel pressed, pointer off it", 0, {down(1), move(kOff)}, {kFace, kFocusFace}},
        {"Cancel pressed, pointer on OK", 0, {down(1), move(0)}, {kFace, kFocusFace}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const State state = run(d, c.focus, c.inputs);
        // One image is painted over for all the cases, so a paint has to cover what the one before
        // left; a face or frame that was not redrawn would show up as a wrong colour.
        image->paint(request, layout, state, metrics);
        EXPECT_EQ(pixel(*image, 1, 1), kBackground);
        EXPECT_EQ(pixel(*image, layout.width - 2, layout.height - 2), kBackground);
        const Box firstLine{layout.textLeft, layout.textTop, int(layout.lines.front().width), layout.lineHeight};
        // The dialog's own colours have green levels from 0x78, the blue frame, up to 0xF1, the
        // focused face. A level below 0x60 can therefore come from nothing but text.
        EXPECT_LT(darkest(*image, firstLine), 0x60) << "no message";
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const Box& b = layout.buttons[i];
            SCOPED_TRACE("button " + request.buttons[i]);
            const bool focused = int(i) == state.focused();
            const int midY = b.y + b.h / 2;
            EXPECT_EQ(pixel(*image, b.x, midY), focused ? kFocusEdge : kEdge);
            // Tells the two frames apart: the second pixel from the left is still blue on the
            // focused button but already the face on the others, whose edge is one pixel wide.
            EXPECT_EQ(pixel(*image, b.x + 1, midY), focused ? kFocusEdge : c.faces[i]) << "the frame's width";
            EXPECT_EQ(pixel(*image, b.x + b.w - 1, b.y + b.h - 1), focused ? kFocusEdge : kEdge);
            // Three pixels in lies past even the focused button's two-pixel frame, so this reads
            // the face.
            EXPECT_EQ(pixel(*image, b.x + 3, b.y + 3), c.faces[i]);
            EXPECT_EQ(pixel(*image, b.x - 1, midY), kBackground) << "drawn outside the box";
            // Leaves two pixels off each side, so the box measured lies inside the frame and holds
            // just the face and the label.
            EXPECT_LT(darkest(*image, {b.x + 2, b.y + 2, b.w - 4, b.h - 4}), 0x60) << "no label";
        }
    }
}

// On a dense screen the dialog's lines are as many whole pixels wider as its text is larger: a
// grey edge scale pixels wide, a focus frame 2 x scale, each with the face just inside it.
TEST(DialogImage, EdgesAndTheFocusFrameWidenInWholePixelsWithTheScale) {
    std::string error;
    const std::unique_ptr<drawkit::Font> font = drawkit::Font::find(error);
    ASSERT_TRUE(font) << error;
    const TextMetrics one = drawkit::dialog::metricsOf(*font);
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const TextMetrics metrics = drawkit::dialog::metricsOf(*font, scale);
        // Allows one pixel of rounding at scale 1, which the multiplication turns into scale
        // pixels.
        EXPECT_NEAR(metrics.height, scale * one.height, scale) << "the font is not scaled";
        // The width may differ by 5 per cent: if the question were 500 pixels at scale 1, then at
        // 2 it would have to lie within 50 pixels of 1000.
        EXPECT_NEAR(metrics.width(kQuestion), scale * one.width(kQuestion), 0.05 * scale * one.width(kQuestion));
        const DialogRequest& request = kClose.request;
        // The metrics, the layout and the image all get the same scale. They have to agree, or the
        // text, the boxes and the line widths would be for different sizes.
        const Layout layout = drawkit::dialog::layout(request.message, request.buttons, metrics, scale);
        const std::unique_ptr<drawkit::dialog::Image> image =
            drawkit::dialog::Image::create(*font, layout.width, layout.height, error, scale);
        ASSERT_TRUE(image) << error;
        // The focus on OK leaves Cancel with the plain edge, so both line widths are checked at
        // each scale.
        const State state(layout, 0, 1);
        image->paint(request, layout, state, metrics);
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const Box& b = layout.buttons[i];
            SCOPED_TRACE("button " + request.buttons[i]);
            const bool focused = int(i) == state.focused();
            // At scale 3 the focused button's frame is 6 pixels wide and the other's edge 3.
            const int pen = (focused ? 2 : 1) * scale;
            const std::uint32_t edge = focused ? kFocusEdge : kEdge, face = focused ? kFocusFace : kFace;
            const int midX = b.x + b.w / 2, midY = b.y + b.h / 2, right = b.x + b.w - 1, bottom = b.y + b.h - 1;
            // Checks every pixel across the line on all four sides, at the middle of the side; one
            // blended or missing pixel fails. The checks after the loop look one pixel further in,
            // so together they fix the width exactly.
            for (int k = 0; k < pen; ++k) {
                EXPECT_EQ(pixel(*image, b.x + k, midY), edge) << "left, " << k << " in";
                EXPECT_EQ(pixel(*image, right - k, midY), edge) << "right, " << k << " in";
                EXPECT_EQ(pixel(*image, midX, b.y + k), edge) << "top, " << k << " in";
                EXPECT_EQ(pixel(*image, midX, bottom - k), edge) << "bottom, " << k << " in";
            }
            EXPECT_EQ(pixel(*image, b.x + pen, midY), face) << "the left edge is wider than " << pen;
            EXPECT_EQ(pixel(*image, right - pen, midY), face) << "the right edge is wider than " << pen;
            EXPECT_EQ(pixel(*image, b.x + pen, b.y + pen), face) << "the top edge is wider than " << pen;
            EXPECT_EQ(pixel(*image, b.x - 1, midY), kBackground) << "drawn outside the box";
        }
    }
}

// A failure's text may quote any bytes the user set. What is not UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, a noncharacter, past U+10FFFF) measures and
// shows as U+FFFD, and spoils neither the measures nor the picture after it.
TEST(DialogImage, TextThatIsNotUtf8ShowsAsReplacementsAndSpoilsNothingAfterIt) {
    std::string error;
    const std::unique_ptr<drawkit::Font> font = drawkit::Font::find(error);
    ASSERT_TRUE(font) << error;
    const TextMetrics metrics = drawkit::dialog::metricsOf(*font, 2);
    // Measured before any broken text and compared again after each one. Cairo keeps an object's
    // error once it has one, and an invalid string is such an error, so a single bad message could
    // otherwise spoil whatever is measured or drawn later.
    const double ok = metrics.width("OK");
    // With a width of 0 the later comparisons would hold even if measuring had stopped working.
    ASSERT_GT(ok, 0);
    struct Case {
        const char* bytes;
        const char* shown;
    };
    // The number of marks matters: the overlong C0 AF gives two, one for each byte, while the
    // surrogate ED A0 80 (U+D800), the noncharacter EF BF BF (U+FFFF) and F4 90 80 80 (0x110000)
    // give one each. After a lone D0 the b must survive. Some literals are split because a b right
    // after a hex escape would be read as another of its digits. The last row is valid text and
    // must come through unchanged.
    const Case cases[] = {
        {"a\xB5" "b", "a\uFFFDb"},          {"a\xD0", "a\uFFFD"},
        {"\xD0" "b", "\uFFFDb"},            {"\xC0\xAF.", "\uFFFD\uFFFD."},
        {"\xED\xA0\x80.", "\uFFFD."},     {"\xEF\xBF\xBF.", "\uFFFD."},
        {"\xF4\x90\x80\x80.", "\uFFFD."}, {"Прервать?", "Прервать?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(metrics.width(c.bytes), metrics.width(c.shown));
        EXPECT_EQ(metrics.width("OK"), ok) << "the measures after it are spoilt";

        DialogRequest request;
        // The good text after the broken bytes takes part in the same layout and paint, so these
        // must get past the bad bytes.
        request.message = std::string(c.bytes) + " then more";
        request.buttons = {"OK"};
        const Layout layout = drawkit::dialog::layout(request.message, request.buttons, metrics, 2);
        const std::unique_ptr<drawkit::dialog::Image> image =
            drawkit::dialog::Image::create(*font, layout.width, layout.height, error, 2);
        ASSERT_TRUE(image) << error;
        image->paint(request, layout, State(layout, 0, 0), metrics);
        const Box line{layout.textLeft, layout.textTop, int(layout.lines.front().width), layout.lineHeight};
        EXPECT_LT(darkest(*image, line), 0x60) << "no message";
        const Box& b = layout.buttons[0];
        // At scale 2 the focus frame is 4 pixels wide, so the box measured starts just inside it.
        // The label has to show although the message painted with it was broken.
        EXPECT_LT(darkest(*image, {b.x + 4, b.y + 4, b.w - 8, b.h - 8}), 0x60) << "no label";
    }
}

}  // namespace
