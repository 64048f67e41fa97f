// A page that opens the kit's window: the build reads which of the drawing libraries' functions
// a page holds from its WebAssembly (library_functions.py). Every page holds the same ones, since
// the kit's canvas and fonts reach them whatever the program draws. It is never run.
#include <drawkit/drawkit.h>

int main() {
    drawkit::createWindow(100, 100);
    drawkit::text(0, 0, "probe");
    drawkit::sleep(0);
}
