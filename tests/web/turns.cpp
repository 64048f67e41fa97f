// turns: a page for the page tests that never pauses. Each frame it moves a green 10 x 10 mark
// one pixel along rows 100 to 109 and shows whether Space is down: a white 40 x 40 box from
// (300, 200) while it is, black while not. The page's query says how it loops:
//     ?busy    frame after frame, no pause
//     ?sleep0  each frame followed by sleep(0)
//     ?only0   one frame, then sleep(0) and nothing else, for ever
#include <emscripten.h>

#include "drawkit/drawkit.h"

namespace {

// 0, 1 or 2: the page's query, as above.
EM_JS(int, pageMode, (), { return location.search == '?sleep0' ? 1 : location.search == '?only0' ? 2 : 0; });

void box(int left, int top, int right, int bottom, drawkit::Colour colour) {
    drawkit::setOutline(colour, 1);
    drawkit::setFill(colour);
    drawkit::rectangle(left, top, right, bottom);
}

}  // namespace

int main() {
    const int mode = pageMode();
    drawkit::createWindow(400, 300);
    drawkit::setTextCursor(false);
    bool shown = false;
    box(300, 200, 340, 240, 0);
    for (int frame = 0;; ++frame) {
        const bool down = (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
        if (down != shown) box(300, 200, 340, 240, down ? drawkit::rgb(255, 255, 255) : 0);
        shown = down;
        const int x = frame % 390;
        box(0, 100, 400, 110, 0);
        box(x, 100, x + 10, 110, drawkit::rgb(0, 128, 0));
        if (mode == 2)
            for (;;) drawkit::sleep(0);
        if (mode == 1) drawkit::sleep(0);
    }
}
