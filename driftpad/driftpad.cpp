// driftpad: a keyboard steering trainer. While Ctrl is held, an ellipse drifts and leaves a
// trail; the arrows steer it, the Windows keys grow and shrink it, Shift raises the level and
// Enter (with Ctrl up) starts it again on a clean canvas.
#include <climits>
#include <cstdio>

#include "drawkit/drawkit.h"

struct Player {
    double x, y;         // top-left corner of the bounding box
    double vx, vy;       // pixels per frame
    int width, height;   // unscaled box size
    double scale;
};

int canvasSize[2] = {1000, 1000};
int level = 0;

const drawkit::Colour green = 0x008000;
const drawkit::Colour darkRed = 0x000080;
const drawkit::Colour black = 0;

const char failureText[] = "Не прошел уровень, криворукий! Еще попытка! ";

bool pressed(int vk) { return GetAsyncKeyState(vk) != 0; }

double right(const Player* p) { return p->x + p->width * p->scale; }
double bottom(const Player* p) { return p->y + p->height * p->scale; }

// --- The player ---------------------------------------------------------------------------

void stepPlayer(Player* p) {
    drawkit::ellipse(p->x, p->y, right(p), bottom(p));
    p->x += p->vx;
    p->y += p->vy;
    if (pressed(VK_RIGHT)) p->vx += 0.1;
    if (pressed(VK_LEFT)) p->vx -= 0.1;
    if (pressed(VK_DOWN)) p->vy += 0.1;
    if (pressed(VK_UP)) p->vy -= 0.1;
    if (pressed(VK_LWIN)) p->scale += 0.01;
    if (pressed(VK_RWIN)) p->scale -= 0.01;
}

// True, after writing the complaint, when the box touches or crosses an edge.
bool outside(const int* size, const Player* p) {
    if (p->x <= 0 || right(p) >= size[0] || p->y <= 0 || bottom(p) >= size[1]) {
        fputs(failureText, stdout);
        return true;
    }
    return false;
}

void checkPracticeLevel(const int* size, Player* p) { outside(size, p); }

void checkFigureEightLevel(const int* size, Player* p) {
    if (outside(size, p)) {
        p->x = 100.0;
        p->y = 100.0;
    }
}

void checkWallLevel(const int* size, Player* p) {
    if (p->x <= 0 || right(p) >= size[0]) {
        fputs(failureText, stdout);
        p->x = size[0] / 2;
        p->vx = 0;
    }
    p->vy = 0;
}

void restartPlayer(const int* size, Player* p) {
    drawkit::clear();
    p->x = size[0] / 3;
    p->y = size[1] / 3;
    p->vx = 1.0;
    p->vy = 1.0;
}

// --- The game -----------------------------------------------------------------------------

void drawWallBars() {
    drawkit::setFill(darkRed);
    drawkit::rectangle(40, 0, 50, canvasSize[1]);
    drawkit::rectangle(canvasSize[0] - 40, 0, canvasSize[0] - 50, canvasSize[1]);
    drawkit::setFill(black);
}

void introduceLevel() {
    if (level == 0) printf("Тренируйся, чайник! ");
    if (level == 1) printf("Нарисуй восьмерку! ");
    if (level == 2) {
        printf("Коснись разных стенок по очереди максимальное число раз!\nУ тебя есть 60 секунд! \n"
               "(Двигаться можно только по оси X!) ");
        drawWallBars();
    }
}

void countdownStep(Player* p, int frameCount, int* secondsLeft, char* countdownText) {
    checkWallLevel(canvasSize, p);
    snprintf(countdownText, 100, "Осталось %d секунд", *secondsLeft);
    drawkit::setOutline(darkRed, 1);
    drawkit::text(500, 900, countdownText);
    drawkit::sleep(10);
    drawkit::setOutline(black, 1);
    drawkit::text(500, 900, countdownText);
    drawkit::setOutline(green, 1);
    if (frameCount % 40 == 0) *secondsLeft -= 1;
}

// The next frame count. It saturates, so that a long free play never wraps round to a level's
// first frame.
int nextFrameCount(int frameCount) { return frameCount < INT_MAX ? frameCount + 1 : frameCount; }

int main() {
    // Init
    drawkit::createWindow(canvasSize[0], canvasSize[1], true);
    drawkit::setTextCursor(false);
    drawkit::setOutline(green, 1);
    drawkit::setFill(black);
    Player player = {double(canvasSize[0] / 3), double(canvasSize[1] / 3), 1.0, 1.0, 400, 200, 1.0};
    int secondsLeft = 60;
    int frameCount = 0;
    char countdownText[100] = {};

    for (;;) {
        // Update: time runs only while Ctrl is held.
        if (!pressed(VK_CONTROL)) {
            if (pressed(VK_RETURN)) restartPlayer(canvasSize, &player);
            continue;
        }
        stepPlayer(&player);
        if (pressed(VK_SHIFT)) {
            level += 1;
            frameCount = 0;
            drawkit::sleep(300);
            printf("\nПовышение уровня! ");
        }
        if (frameCount == 0) introduceLevel();

        // Draw: the level's test and pause.
        if (level == 0) {
            checkPracticeLevel(canvasSize, &player);
            drawkit::sleep(10);
        } else if (level == 1) {
            checkFigureEightLevel(canvasSize, &player);
            drawkit::sleep(10);
        } else if (level == 2 && secondsLeft >= 0) {
            countdownStep(&player, frameCount, &secondsLeft, countdownText);
        }
        frameCount = nextFrameCount(frameCount);
    }
}
