// ending: a page for the page tests that prints and ends at once. The page's query says how:
//     ?return  a line written in two parts with a pause between, 150 equal lines, a line feed
//              written alone after its line, and a last line with no line feed; main returns 4
//     ?exit    a line, then exit(5)
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "drawkit/drawkit.h"

namespace {

EM_JS(int, exits, (), { return location.search == '?exit' ? 1 : 0; });

}  // namespace

int main() {
    drawkit::createWindow(400, 300);
    drawkit::setTextCursor(false);
    drawkit::sleep(50);
    if (exits()) {
        std::printf("exit follows\n");
        std::exit(5);
    }
    std::fputs("a line, ", stdout);
    drawkit::sleep(30);
    std::fputs("in two parts\n", stdout);
    for (int i = 0; i < 150; ++i) {
        std::fputs("same\n", stdout);
        if (i % 10 == 0) drawkit::sleep(1);
    }
    std::fputs("ends", stdout);
    drawkit::sleep(30);
    std::fputs("\n", stdout);
    std::printf("return follows");
    return 4;
}
