// deep: a page for the page tests that takes the page's turns deep in recursion: a recursive
// flood fill that draws as it goes, of rows 400 pixels wide holding the query's count of pixels
// (?10000), as deep as that. Each cell is a setPixel, every 64th cell also asks for Escape (held,
// it ends the fill), and the deepest call pauses: each of them may take the page's turn. main
// prints the depth reached and returns 0.
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "drawkit/drawkit.h"

namespace {

EM_JS(int, pageDepth, (), { return parseInt(location.search.substring(1), 10) || 10000; });

// A recursive flood fill of a width x height area from (x, y), drawing each pixel as it fills
// it. Filling the area from a corner goes as deep as the area is large.
struct Fill {
    int width, height;
    std::vector<char> done;
    int depth = 0, deepest = 0, cells = 0;
    bool stopped = false;  // Escape held

    void at(int x, int y) {
        if (stopped || x < 0 || y < 0 || x >= width || y >= height || done[std::size_t(y) * width + x]) return;
        done[std::size_t(y) * width + x] = 1;
        ++depth;
        if (depth > deepest) deepest = depth;
        drawkit::setPixel(x, y, drawkit::rgb(0, 200, 0));
        if (++cells % 64 == 0 && (GetAsyncKeyState(VK_ESCAPE) & 0x8000)) stopped = true;
        if (depth == width * height) drawkit::sleep(20);
        at(x + 1, y);
        at(x, y + 1);
        at(x - 1, y);
        at(x, y - 1);
        --depth;
    }
};

}  // namespace

int main() {
    drawkit::createWindow(400, 300);
    drawkit::setTextCursor(false);
    const int cells = pageDepth();
    Fill fill{400, (cells + 399) / 400, std::vector<char>(std::size_t(cells + 399) / 400 * 400)};
    fill.at(0, 0);
    std::printf("depth %d\n", fill.deepest);
    drawkit::sleep(20);
    return 0;
}
