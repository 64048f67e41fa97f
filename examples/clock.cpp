// An analogue clock of the local time: a face of lines, numbers placed by their text size, an arc
// that fills with the seconds, and the time as text below, drawn on a steady beat of 200 ms.
// Hold Escape to end.
#include <drawkit/drawkit.h>

#include <cmath>
#include <cstdio>
#include <ctime>

struct State {
    std::tm now{};
};

constexpr double kPi = 3.141592653589793, kCx = 200, kCy = 190, kRadius = 150;

// The point at a fraction of the radius in the direction of degrees, counter-clockwise from
// 3 o'clock.
double atX(double degrees, double part) { return kCx + part * kRadius * std::cos(degrees * kPi / 180); }
double atY(double degrees, double part) { return kCy - part * kRadius * std::sin(degrees * kPi / 180); }

void hand(double degrees, double part, int width, drawkit::Colour colour) {
    drawkit::setOutline(colour, width);
    drawkit::line(kCx, kCy, atX(degrees, part), atY(degrees, part));
}

void init() {
    drawkit::createWindow(400, 400);
    drawkit::setTextCursor(false);
}

bool update(State& s) {
    const std::time_t t = std::time(nullptr);
    s.now = *std::localtime(&t);
    return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
}

void draw(const State& s) {
    drawkit::setFill(0x202020);
    drawkit::clear();
    drawkit::setOutline(0xC0C0C0, 3);
    drawkit::setFill(0x000000);
    drawkit::ellipse(kCx - kRadius, kCy - kRadius, kCx + kRadius + 1, kCy + kRadius + 1);
    // The seconds so far this minute, as an arc clockwise from 12 o'clock.
    drawkit::setOutline(0x00A0FF, 6);
    drawkit::arc(kCx - kRadius + 8, kCy - kRadius + 8, kCx + kRadius - 7, kCy + kRadius - 7, 90, -6 * s.now.tm_sec);
    for (int minute = 0; minute < 60; ++minute) {
        const double degrees = 90 - minute * 6;
        drawkit::setOutline(0xFFFFFF, minute % 5 ? 1 : 3);
        drawkit::line(atX(degrees, minute % 5 ? 0.84 : 0.78), atY(degrees, minute % 5 ? 0.84 : 0.78),
                      atX(degrees, 0.88), atY(degrees, 0.88));
    }
    drawkit::setTextSize(22);
    drawkit::setOutline(0xFFFFFF, 1);
    for (int hour = 1; hour <= 12; ++hour) {
        char number[4];
        std::snprintf(number, sizeof number, "%d", hour);
        const drawkit::Size size = drawkit::textSize(number);  // centred on its place
        const double degrees = 90 - hour * 30;
        drawkit::text(atX(degrees, 0.65) - size.width / 2.0, atY(degrees, 0.65) - size.height / 2.0, number);
    }
    const double minutes = s.now.tm_min + s.now.tm_sec / 60.0;
    hand(90 - (s.now.tm_hour % 12 + minutes / 60) * 30, 0.45, 7, 0xFFFFFF);
    hand(90 - minutes * 6, 0.7, 4, 0xFFFFFF);
    hand(90 - s.now.tm_sec * 6, 0.75, 1, 0x0000FF);  // colours are 0x00BBGGRR: red
    drawkit::setFill(0x0000FF);
    drawkit::setOutline(0x0000FF, 1);
    drawkit::ellipse(kCx - 5, kCy - 5, kCx + 6, kCy + 6);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d:%02d:%02d", s.now.tm_hour, s.now.tm_min, s.now.tm_sec);
    drawkit::setTextSize(28);
    drawkit::setOutline(0x00A0FF, 1);
    drawkit::text(kCx - drawkit::textSize(digits).width / 2.0, 355, digits);
    // To the next multiple of 200 ms on the kit's clock, however long the drawing took.
    drawkit::sleep(200 - int(std::fmod(drawkit::now(), 200)));
}

int main() {
    State s;
    init();
    while (update(s)) draw(s);
    return 0;
}
