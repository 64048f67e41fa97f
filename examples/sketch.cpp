// Draws with the mouse: hold the left button to draw, click the right one to start again, hold
// Escape to end.
#include <drawkit/drawkit.h>

#include <cstdio>

struct State {
    drawkit::Pointer at{0, 0, false};    // where the pointer is now
    drawkit::Pointer from{0, 0, false};  // where the last line ended, when one was drawn
    bool drawing = false;
    bool wipe = false;
};

void init() {
    drawkit::createWindow(400, 300);
    drawkit::setTextCursor(false);
    std::printf("Left button: draw. Right button: start again. Escape: end.\n");
}

bool update(State& s) {
    s.from = s.drawing ? s.at : drawkit::Pointer{0, 0, false};
    s.at = drawkit::pointer();
    s.drawing = s.at.over && (GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    s.wipe = GetAsyncKeyState(VK_RBUTTON) & 0x0001;  // pressed since the last query
    return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
}

void draw(const State& s) {
    if (s.wipe) {
        drawkit::setFill(0x000000);
        drawkit::clear();
    }
    if (s.drawing) {
        drawkit::setOutline(drawkit::rgb(0, 255, 0), 3);
        drawkit::setFill(drawkit::rgb(0, 255, 0));
        if (s.from.over) {
            const drawkit::Point line[] = {{s.from.x, s.from.y}, {s.at.x, s.at.y}};  // two points: a line
            drawkit::polygon(line, 2);
        } else {
            drawkit::rectangle(s.at.x - 1, s.at.y - 1, s.at.x + 2, s.at.y + 2);  // where the line begins
        }
    }
    drawkit::sleep(10);
}

int main() {
    State s;
    init();
    while (update(s)) draw(s);
    return 0;  // built with main renamed for the tests, it is an ordinary function then
}
