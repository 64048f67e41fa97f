#include "web/web_dialog.h"

#include <optional>
#include <string_view>
#include <vector>

#include "posix/cairo_dialog.h"

namespace drawkit {
namespace {

// How long the dialog waits for events before it looks at cancelled again.
constexpr double kWaitMs = 50;

std::optional<dialog::Key> dialogKey(std::string_view code) {
    if (code == "Enter") return dialog::Key::Enter;
    if (code == "NumpadEnter") return dialog::Key::KeypadEnter;
    if (code == "Space") return dialog::Key::Space;
    if (code == "Escape") return dialog::Key::Escape;
    if (code == "Tab") return dialog::Key::Tab;
    if (code == "ArrowLeft") return dialog::Key::Left;
    if (code == "ArrowRight") return dialog::Key::Right;
    return std::nullopt;
}

}  // namespace

int runPageDialog(const DialogRequest& request, const Font& font, int scale, const bool& cancelled,
                  const std::function<void(const PageEvent&)>& other, const std::function<void()>& idle,
                  std::string& error) {
    if (!dialog::validate(request, error)) return -1;
    const dialog::TextMetrics metrics = dialog::metricsOf(font, scale);
    const dialog::Layout layout = dialog::layout(request.message, request.buttons, metrics, scale);
    const auto image = dialog::Image::create(font, layout.width, layout.height, error, scale);
    if (!image) return -1;
    dialog::State state(layout, request.defaultButton, request.cancelButton);
    std::vector<std::uint8_t> rgba(std::size_t(layout.width) * layout.height * 4);
    std::vector<const char*> labels;
    std::vector<int> boxes;
    for (std::size_t i = 0; i < request.buttons.size(); ++i) {
        const dialog::Box& b = layout.buttons[i];
        labels.push_back(request.buttons[i].c_str());
        boxes.insert(boxes.end(), {b.x, b.y, b.w, b.h});
    }
    drawkit_page_dialog_show(request.title.c_str(), request.message.c_str(), labels.data(), boxes.data(),
                             int(labels.size()), layout.width, layout.height);
    int focused = -1;
    while (state.answer() < 0 && !cancelled) {
        if (state.dirty()) {
            image->paint(request, layout, state, metrics);
            toRgba(reinterpret_cast<const std::uint32_t*>(image->pixels()), image->stride() / 4, layout.width,
                   layout.height, rgba.data());
            drawkit_page_dialog_paint(rgba.data(), layout.width, layout.height);
            state.painted();
        }
        if (state.focused() != focused) {
            focused = state.focused();
            drawkit_page_dialog_focus(focused);
        }
        drawkit_page_wait(kWaitMs);
        for (PageEvent e; drawkit_page_next(&e), e.type != PageEvent::none;) {
            if (e.type == PageEvent::key) {
                const auto key = dialogKey(e.code);
                if (e.a && key) state.key({*key, e.c != 0, e.b != 0});
            } else if (e.type == PageEvent::dialogPointer) {
                if (e.a == 0) state.pointerDown(e.b, e.c);
                if (e.a == 1) state.pointerMoved(e.b, e.c);
                if (e.a == 2) state.pointerUp(e.b, e.c);
            } else if (e.type == PageEvent::dialogClose) {
                state.closeClicked();
            } else if (e.type == PageEvent::dialogAnswer) {
                // As a click in the middle of that button's picture.
                if (e.a >= 0 && std::size_t(e.a) < layout.buttons.size()) {
                    const dialog::Box& b = layout.buttons[std::size_t(e.a)];
                    state.pointerDown(b.x + b.w / 2, b.y + b.h / 2);
                    state.pointerUp(b.x + b.w / 2, b.y + b.h / 2);
                }
            } else {
                other(e);
            }
        }
        idle();
    }
    drawkit_page_dialog_hide();
    return cancelled ? kPageDialogCancelled : state.answer();
}

}  // namespace drawkit
