// kitdemo: a small program on the real kit for the window tests. It prints one line, then
// moves a green mark along the middle row, one step every 20 ms.
//     kitdemo [width height]
#include <cstdio>
#include <cstdlib>

#include "drawkit/drawkit.h"

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 800;
    const int height = argc > 2 ? std::atoi(argv[2]) : 600;
    drawkit::createWindow(width, height, true);
    std::printf("drawkit demo \xCF\xF0\xE8\xE2\xE5\xF2\n");  // "Привет" in CP1251
    drawkit::setOutline(0x008000, 1);
    for (int frame = 0;; ++frame) {
        const int x = (frame * 2) % (width - 10), y = height / 2;
        drawkit::setFill(0);
        drawkit::clear();
        drawkit::setFill(0x008000);
        drawkit::rectangle(x, y, x + 10, y + 10);
        drawkit::sleep(20);
    }
}
