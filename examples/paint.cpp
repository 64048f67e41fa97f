// Paints with the mouse: hold the left button to paint, keys 1 to 4 choose the colour, the right
// button starts again, S saves the picture as paint.png, Escape ends.
#include <drawkit/drawkit.h>

#include <cstdio>

const drawkit::Colour colours[] = {drawkit::rgb(255, 255, 255), drawkit::rgb(255, 64, 64),
                                   drawkit::rgb(64, 200, 64), drawkit::rgb(64, 128, 255)};

struct State {
    drawkit::Pointer at{0, 0, false};    // where the pointer is now
    drawkit::Pointer from{0, 0, false};  // where the last stroke ended, when one was painted
    bool painting = false;
    bool wipe = false;
    bool save = false;
    int colour = 0;
};

void init() {
    drawkit::createWindow(480, 320);
    drawkit::setTextCursor(false);
    std::printf("Left button: paint. 1-4: colour. Right button: clear. S: save. Esc: end.\n");
}

bool update(State& s) {
    s.from = s.painting ? s.at : drawkit::Pointer{0, 0, false};
    s.at = drawkit::pointer();
    s.painting = s.at.over && (GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    s.wipe = GetAsyncKeyState(VK_RBUTTON) & 0x0001;  // pressed since the last query
    s.save = GetAsyncKeyState('S') & 0x0001;
    for (int i = 0; i < 4; ++i)
        if (GetAsyncKeyState('1' + i) & 0x8000) s.colour = i;
    return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
}

void draw(const State& s) {
    if (s.wipe) {
        drawkit::setFill(0x000000);
        drawkit::clear();
    }
    if (s.painting) {
        drawkit::setOutline(colours[s.colour], 5);  // lines take the outline's colour and width
        const drawkit::Pointer& from = s.from.over ? s.from : s.at;  // a stroke begins with a dot
        drawkit::line(from.x, from.y, s.at.x, s.at.y);
    }
    if (s.save && drawkit::savePicture("paint.png")) std::printf("Saved paint.png\n");
    drawkit::sleep(10);
}

int main() {
    State s;
    init();
    while (update(s)) draw(s);
    return 0;  // built with main renamed for the tests, it is an ordinary function then
}
