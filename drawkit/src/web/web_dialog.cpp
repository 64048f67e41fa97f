/*
 * Puts the core's dialogs on the page: pageDialog() gives an opener, and each window it makes has
 * its frame shown by the constructor and hidden by the destructor. Pictures go out through blit(),
 * which converts them in a buffer sized once from the layout. Input comes back through wait(),
 * which empties the page's event queue, so whatever is not the dialog's has to be handed on there
 * or it would be lost.
 */
#include "web/web_dialog.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "web/web_keys.h"

namespace drawkit {
namespace {

class PageDialog final : public DialogWindow {
  public:
    PageDialog(const DialogRequest& request, const dialog::Layout& layout, std::function<void(const PageEvent&)> other)
        : width_(layout.width), height_(layout.height), other_(std::move(other)),
          rgba_(std::size_t(layout.width) * layout.height * 4) {
        std::vector<const char*> labels;
        std::vector<int> boxes;
        for (std::size_t i = 0; i < request.buttons.size(); ++i) {
            // The layout needs a box for each button, in the same order, since the index is not
            // checked.
            const dialog::Box& b = layout.buttons[i];
            labels.push_back(request.buttons[i].c_str());
            boxes.insert(boxes.end(), {b.x, b.y, b.w, b.h});
        }
        drawkit_page_dialog_show(request.title.c_str(), request.message.c_str(), labels.data(), boxes.data(),
                                 int(labels.size()), width_, height_);
    }
    ~PageDialog() override { drawkit_page_dialog_hide(); }
    PageDialog(const PageDialog&) = delete;
    PageDialog& operator=(const PageDialog&) = delete;

    void blit(const unsigned char* pixels, int stride) override {
        // The stride comes in bytes and toRgba() steps in 4-byte words: 432 bytes are 108 words.
        toRgba(reinterpret_cast<const std::uint32_t*>(pixels), stride / 4, width_, height_, rgba_.data());
        drawkit_page_dialog_paint(rgba_.data(), width_, height_);
    }

    // The page's focus follows, so that a screen reader reads the focused button.
    void focused(int button) override { drawkit_page_dialog_focus(button); }

    // Every event that came, the dialog's to events (every key while the dialog is up), the rest
    // to other_.
    void wait(std::chrono::milliseconds timeout, DialogEvents& events) override {
        drawkit_page_wait(double(timeout.count()));
        for (PageEvent e; drawkit_page_next(&e), e.type != PageEvent::none;) {
            switch (e.type) {
                case PageEvent::key:
                    // Releases stop here and do not reach other_ either. The event's order is
                    // repeat, then Shift; key() is given Shift first.
                    if (e.a) events.key(vkOfCode(e.code), e.c != 0, e.b != 0);
                    break;
                case PageEvent::dialogPointer:
                    if (e.a == 0) events.pointerDown(e.b, e.c);
                    if (e.a == 1) events.pointerMoved(e.b, e.c);
                    if (e.a == 2) events.pointerUp(e.b, e.c);
                    break;
                case PageEvent::dialogClose: events.closeClicked(); break;
                case PageEvent::dialogAnswer: events.chosen(e.a); break;
                // Typed text lands here too, even while the dialog takes the keys.
                default: other_(e); break;
            }
        }
    }

  private:
    const int width_, height_;
    const std::function<void(const PageEvent&)> other_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace

OpenDialog pageDialog(std::function<void(const PageEvent&)> other) {
    return [other = std::move(other)](const DialogRequest& request, const dialog::Layout& layout,
                                      std::string&) -> std::unique_ptr<DialogWindow> {
        // Copied, not moved, so the opener can be called again.
        return std::make_unique<PageDialog>(request, layout, other);
    };
}

}  // namespace drawkit
