// failed_open: a program whose drawing window cannot open (run it with no font), which then uses
// a display connection of its own: "refused" makes a request the server refuses, "lost" waits
// for events until the test ends the server. Xlib's own handlers must report either: the kit's
// handlers and its window's display went with the failed window.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "drawkit/drawkit.h"

int main(int argc, char** argv) {
    if (argc < 2 || drawkit::createWindow(400, 300)) return 2;  // the test gives it no font
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    if (std::strcmp(argv[1], "refused") == 0) {
        XDestroyWindow(display, 0x7FFFFFF);  // no such window: BadWindow
        XSync(display, False);
    } else {
        std::printf("ready\n");
        std::fflush(stdout);
        XEvent event;
        for (;;) XNextEvent(display, &event);
    }
    std::printf("not reached: Xlib's handler ends the program\n");
    return 0;
}
