// Red on the left, blue on the right of a 320 x 200 window, a line in the console, and exit code 3.
#include <drawkit/drawkit.h>

#include <cstdio>

int main() {
    drawkit::createWindow(320, 200);
    drawkit::setTextCursor(false);
    drawkit::setOutline(drawkit::rgb(255, 0, 0), 1);
    drawkit::setFill(drawkit::rgb(255, 0, 0));
    drawkit::rectangle(0, 0, 100, 200);
    drawkit::setOutline(drawkit::rgb(0, 0, 255), 1);
    drawkit::setFill(drawkit::rgb(0, 0, 255));
    drawkit::rectangle(220, 0, 320, 200);
    std::printf("drawn outside the tree\n");
    drawkit::sleep(500);
    return 3;
}
