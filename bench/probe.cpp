// probe: a program on the real kit for the window benchmarks.
//     probe console   a full 80 x 25 console over a picture that changes every 10 ms
//     probe whole     the same console over a canvas cleared to a new colour every 10 ms
//     probe busy      drawing without any pause, always on the canvas
#include <cstdio>
#include <cstring>

#include "drawkit/drawkit.h"

int main(int argc, char** argv) {
    const bool busy = argc > 1 && std::strcmp(argv[1], "busy") == 0;
    const bool whole = argc > 1 && std::strcmp(argv[1], "whole") == 0;
    drawkit::createWindow(1000, 1000, true);
    drawkit::setTextCursor(false);
    if (!busy) {
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column)
                if (row < 24 || column < 79) std::putchar("\xCF\xEE\xE2\xFB\xF8\xE5\xED\xE8\xE5 "[(row + column) % 10]);
    }
    drawkit::setOutline(0x008000, 1);
    drawkit::setFill(0x000080);
    for (int frame = 0;; ++frame) {
        const int x = frame % 900, y = (frame / 900 * 7) % 900;
        if (whole) {
            drawkit::setFill(drawkit::Colour(frame * 0x010203) & 0x7F7F7F);
            drawkit::clear();
        } else {
            drawkit::rectangle(x, y, x + 100, y + 100);
        }
        if (!busy) drawkit::sleep(10);
    }
}
