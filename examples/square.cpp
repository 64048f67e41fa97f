// A green square crosses the window again and again until Escape is held.
#include <drawkit/drawkit.h>
#include <drawkit/version.h>

#include <cstdio>

struct State {
    double x = 0;
};

void init() {
    drawkit::createWindow(400, 300);
    std::printf("Hello from drawkit %s\n", DRAWKIT_VERSION);  // shows over the picture too
}

bool update(State& s) {
    s.x = s.x > 400 ? -40 : s.x + 2;
    return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
}

void draw(const State& s) {
    drawkit::setFill(0x000000);
    drawkit::clear();
    drawkit::setOutline(0x00FF00, 1);  // colours are 0x00BBGGRR
    drawkit::setFill(0x00FF00);
    drawkit::rectangle(s.x, 130, s.x + 40, 170);
    drawkit::sleep(20);  // shows the frame, then waits 20 ms
}

int main() {
    State s;
    init();
    while (update(s)) draw(s);
    return 0;  // built with main renamed for the tests, it is an ordinary function then
}
