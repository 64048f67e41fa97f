// Shows the PNG or BMP picture named on the command line, as large as fits the window, its
// shape kept, until Escape is held.
//     viewer PICTURE
#include <drawkit/drawkit.h>

#include <cstdio>

struct State {
    drawkit::Image picture;
    double x = 0, y = 0, width = 0, height = 0;  // where it is shown
};

void init(State& s, int argc, char** argv) {
    drawkit::createWindow(640, 480);
    drawkit::setTextCursor(false);
    if (argc != 2) {
        std::printf("Name a PNG or BMP picture to show: viewer PICTURE\n");
        return;
    }
    s.picture = drawkit::loadImage(argv[1]);  // empty, with the reason on stderr, if it cannot
    if (s.picture.empty()) {
        std::printf("Cannot show %s: the reason is on stderr.\n", argv[1]);
        return;
    }
    // The largest size that fits 640 x 480 with the picture's shape, in the middle.
    const double across = 640.0 / s.picture.width(), down = 480.0 / s.picture.height();
    const double scale = across < down ? across : down;
    s.width = s.picture.width() * scale;
    s.height = s.picture.height() * scale;
    s.x = (640 - s.width) / 2;
    s.y = (480 - s.height) / 2;
    std::printf("%s: %d x %d\n", argv[1], s.picture.width(), s.picture.height());
}

bool update(State&) { return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000); }

void draw(const State& s) {
    drawkit::setFill(drawkit::rgb(64, 64, 64));  // shows through where the picture is transparent
    drawkit::clear();
    drawkit::drawImage(s.picture, s.x, s.y, s.width, s.height);  // an empty picture draws nothing
    drawkit::sleep(50);
}

int main(int argc, char** argv) {
    State s;
    init(s, argc, argv);
    while (update(s)) draw(s);
    return 0;  // built with main renamed for the tests, it is an ordinary function then
}
