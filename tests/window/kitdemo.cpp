// kitdemo: a small program on the real kit for the window tests. It prints one line, then
// moves a green mark along the middle row, one step every 20 ms, and with "count" also prints
// each frame's number.
//     kitdemo [width height] [count]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawkit/drawkit.h"

int main(int argc, char** argv) {
    const bool sized = argc > 2 && std::strcmp(argv[1], "count") != 0;
    const int width = sized ? std::atoi(argv[1]) : 800;
    const int height = sized ? std::atoi(argv[2]) : 600;
    drawkit::createWindow(width, height, true);
    const bool count = std::strcmp(argv[argc - 1], "count") == 0;
    std::printf("drawkit demo \xCF\xF0\xE8\xE2\xE5\xF2\n");  // "Привет" in CP1251
    drawkit::setOutline(0x008000, 1);
    for (int frame = 0;; ++frame) {
        const int x = (frame * 2) % (width - 10), y = height / 2;
        drawkit::setFill(0);
        drawkit::clear();
        drawkit::setFill(0x008000);
        drawkit::rectangle(x, y, x + 10, y + 10);
        if (count) std::printf("frame %d\n", frame);
        drawkit::sleep(20);
    }
}
