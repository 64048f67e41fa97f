// quadbounce: four corners with constant velocities bounce inside an 800 x 600 area and are
// drawn every 50 ms as one filled quadrilateral, over everything drawn before.
#include <cstdlib>

#include "drawkit/drawkit.h"

struct Vertex {
    int x, y;    // position in pixels
    int vx, vy;  // pixels per frame
};

const int areaWidth = 800;
const int areaHeight = 600;

void drawQuad(const Vertex* v) {
    drawkit::Point points[4] = {};
    for (int i = 0; i < 4; ++i) points[i] = {v[i].x, v[i].y};
    drawkit::polygon(points, 4);
}

// Moves every corner, then reflects it off a bound it passed and puts it on that bound.
void moveVertices(Vertex* v) {
    for (int i = 0; i < 4; ++i) {
        v[i].x += v[i].vx;
        v[i].y += v[i].vy;
        if (v[i].x < 0) { v[i].vx = -v[i].vx; v[i].x = 0; }
        if (v[i].y < 0) { v[i].vy = -v[i].vy; v[i].y = 0; }
        if (v[i].x > areaWidth) { v[i].vx = -v[i].vx; v[i].x = areaWidth; }
        if (v[i].y > areaHeight) { v[i].vy = -v[i].vy; v[i].y = areaHeight; }
    }
}

int main() {
    // Init
    drawkit::createWindow(areaWidth, areaHeight, true);
    drawkit::setOutline(0x008000, 1);
    drawkit::setFill(0);
    Vertex vertices[4] = {};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = rand() % areaWidth;
        vertices[i].y = rand() % areaHeight;
        vertices[i].vx = rand() % 10 + 1;
        vertices[i].vy = rand() % 10 + 1;
    }

    for (;;) {
        drawQuad(vertices);      // Draw
        moveVertices(vertices);  // Update
        drawkit::sleep(50);
    }
}
