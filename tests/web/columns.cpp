// columns: a page for the page tests that fills the console's first row, a 1000 x 1000 canvas
// with 80 'W' in its first row (the widest glyph: its cell's right edge shows) and nothing else.
#include <cstdio>

#include "drawkit/drawkit.h"

int main() {
    drawkit::createWindow(1000, 1000);
    drawkit::setTextCursor(false);
    for (int i = 0; i < 80; ++i) std::fputc('W', stdout);
    for (;;) drawkit::sleep(100);
}
