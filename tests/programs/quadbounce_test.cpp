// quadbounce on the headless kit: the bounce rule case by case and over a million moves, and
// the whole program's frames, timing and picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "drawkit/headless.h"

// Checks the bounce rule by calling moveVertices directly and the whole program by running it on
// the headless kit. The program's source is included with its main renamed, which gives the tests
// its Vertex type and an entry point they can hand to hl::run. The C library's rand state is
// shared by both sides: expectedStart and runFrames each reseed with 1, so the corners worked out
// here are those the program picks. Whole-program tests then read the recorded call log, or the
// canvas left after the run.
#define main quadbounce_main
#include "../../quadbounce/quadbounce.cpp"
#undef main

namespace hl = drawkit::headless;
using drawkit::Op;

namespace {

// The start corners as a fresh process makes them: rand from its unseeded state, which is the
// state after srand(1), four numbers a corner, in the order x, y, vx, vy.
std::vector<Vertex> expectedStart() {
    // Leaves rand sixteen numbers into the sequence; FirstFrameShowsTheStartCorners relies on that
    // position.
    std::srand(1);
    std::vector<Vertex> v(4);
    // One statement per field keeps the order of the draws fixed, and swapping two of them would
    // give different corners.
    for (Vertex& c : v) {
        c.x = std::rand() % 800;
        c.y = std::rand() % 600;
        c.vx = std::rand() % 10 + 1;
        c.vy = std::rand() % 10 + 1;
    }
    return v;
}

struct Frames {
    hl::Result result;
    std::vector<hl::Call> log;
};

// Runs the program, from a fresh process's rand state, for the given number of frames.
Frames runFrames(int frames) {
    Frames r;
    std::srand(1);
    hl::Config config;
    // A frame lasts 50 ms and the first is drawn at time 0, so a limit of 500 ms gives ten frames,
    // at 0 to 450.
    config.maxMilliseconds = 50 * frames;
    config.onCall = [&](const hl::Call& c) { r.log.push_back(c); };
    r.result = hl::run(quadbounce_main, config);
    return r;
}

// j trails i and starts at 3, so the closing edge from corner 3 to corner 0 is tested too. An edge
// counts only when its ends lie on different sides of py, which also keeps the division from
// meeting a horizontal edge's zero height.
bool inside(const std::vector<Vertex>& v, double px, double py) {  // even-odd rule
    bool in = false;
    for (int i = 0, j = 3; i < 4; j = i++)
        if ((v[i].y > py) != (v[j].y > py) &&
            px < double(v[j].x - v[i].x) * (py - v[i].y) / double(v[j].y - v[i].y) + v[i].x)
            in = !in;
    return in;
}

// Projects the point on each edge and clamps t to 0..1, so beyond an end the distance is to that
// corner. For the edge (0,0)-(10,0) and the point (5,3), t is 0.5 and the distance 3. An edge of
// zero length takes t = 0 and is measured as a point.
double distanceToEdges(const std::vector<Vertex>& v, double px, double py) {
    double best = 1e9;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const double ax = v[j].x, ay = v[j].y, bx = v[i].x, by = v[i].y;
        const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        double t = len2 > 0 ? ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        const double dx = ax + t * (bx - ax) - px, dy = ay + t * (by - ay) - py;
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best;
}

}  // namespace

// Landing exactly on a bound keeps the speed: 795 + 5 gives 800 with vx still 5. The next move
// would reach 805, so x is held at 800 and vx becomes -5, and the one after gives 795.
TEST(QuadbounceMove, BounceCases) {
    struct Case {
        const char* name;
        Vertex start;
        std::vector<Vertex> after;  // after each move
    } const cases[] = {
        {"795/5 rests on 800, then bounces", {795, 300, 5, 1}, {{800, 301, 5, 1}, {800, 302, -5, 1}, {795, 303, -5, 1}}},
        {"798/5 loses its overshoot", {798, 300, 5, 1}, {{800, 301, -5, 1}, {795, 302, -5, 1}}},
        {"5/-5 rests on 0, then bounces", {5, 300, -5, 1}, {{0, 301, -5, 1}, {0, 302, 5, 1}, {5, 303, 5, 1}}},
        {"598/5 on y", {400, 598, 1, 5}, {{401, 600, 1, -5}}},
        {"3/-7 on y", {400, 3, 1, -7}, {{401, 0, 1, 7}}},
        {"corner (797, 598) reflects on both axes", {797, 598, 5, 5}, {{800, 600, -5, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The corner under test in slot 2; the others move on undisturbed.
        Vertex v[4] = {{100, 100, 1, 2}, {200, 200, -3, -4}, c.start, {700, 500, 10, 10}};
        // v carries over from move to move, so each expected state follows from the one before.
        for (const Vertex& want : c.after) {
            moveVertices(v);
            EXPECT_EQ(v[2].x, want.x);
            EXPECT_EQ(v[2].y, want.y);
            EXPECT_EQ(v[2].vx, want.vx);
            EXPECT_EQ(v[2].vy, want.vy);
        }
        // After three moves the neighbours must be at x = 103 and y = 188; a bounce in slot 2 that
        // touched them would show here.
        const int n = int(c.after.size());
        EXPECT_EQ(v[0].x, 100 + n);
        EXPECT_EQ(v[1].y, 200 - 4 * n);
    }
}

// Start speeds are 1 to 10, all positive, so the absolute value of a speed must equal its start
// value however often it has flipped. ASSERT ends the test at the first bad step.
TEST(QuadbounceMove, AMillionMovesKeepBoundsAndSpeeds) {
    const std::vector<Vertex> start = expectedStart();
    Vertex v[4];
    std::copy(start.begin(), start.end(), v);
    for (int step = 0; step < 1000000; ++step) {
        moveVertices(v);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(v[i].x >= 0 && v[i].x <= 800 && v[i].y >= 0 && v[i].y <= 600) << step;
            ASSERT_EQ(std::abs(v[i].vx), start[i].vx) << step;
            ASSERT_EQ(std::abs(v[i].vy), start[i].vy) << step;
        }
    }
}

TEST(Quadbounce, FirstFrameShowsTheStartCorners) {
    const std::vector<Vertex> start = expectedStart();
    for (const Vertex& c : start) {
        EXPECT_TRUE(c.x >= 0 && c.x < 800 && c.y >= 0 && c.y < 600);
        EXPECT_TRUE(c.vx >= 1 && c.vx <= 10 && c.vy >= 1 && c.vy <= 10);
    }
    // Must be drawn before runFrames, which reseeds. The next rand after the run equals this
    // number if the run used up sixteen.
    const int seventeenth = std::rand();
    const Frames r = runFrames(3);
    EXPECT_EQ(std::rand(), seventeenth) << "the program took exactly 16 numbers";

    ASSERT_GE(r.log.size(), 4u);
    EXPECT_EQ(r.log[0].op, Op::createWindow);
    EXPECT_EQ(r.log[0].a[0], 800.0);
    EXPECT_EQ(r.log[0].a[1], 600.0);
    EXPECT_EQ(r.log[1].op, Op::setOutline);
    EXPECT_EQ(r.log[1].a[0], double(0x008000));
    EXPECT_EQ(r.log[1].a[1], 1.0);
    EXPECT_EQ(r.log[2].op, Op::setFill);
    EXPECT_EQ(r.log[2].a[0], 0.0);
    const hl::Call& first = r.log[3];
    ASSERT_EQ(first.op, Op::polygon);
    ASSERT_EQ(first.points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first.points[i].x, start[i].x);
        EXPECT_EQ(first.points[i].y, start[i].y);
    }
    // The start corners are far from the edges: the second frame has each one a step further.
    const auto second = std::find_if(r.log.begin() + 4, r.log.end(), [](const hl::Call& c) { return c.op == Op::polygon; });
    ASSERT_NE(second, r.log.end());
    ASSERT_EQ(second->points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(second->points[i].x, start[i].x + start[i].vx);
        EXPECT_EQ(second->points[i].y, start[i].y + start[i].vy);
    }
    for (const auto& c : r.log) EXPECT_NE(c.op, Op::setTextCursor) << "the cursor mark stays on";
}

TEST(Quadbounce, FramesAre50MsApart) {
    const Frames r = runFrames(10);
    std::vector<std::int64_t> times;
    for (const auto& c : r.log) {
        if (c.op == Op::polygon) times.push_back(c.time);
        if (c.op == Op::sleep) {
            EXPECT_EQ(c.a[0], 50.0);
        }
    }
    // Exactly ten also shows that no frame is drawn at the 500 ms limit itself.
    ASSERT_EQ(times.size(), 10u);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], std::int64_t(50 * i));
    EXPECT_EQ(r.result.out, "") << "prints nothing";
}

TEST(Quadbounce, CanvasShowsTheCurrentQuadrilateral) {
    const Frames r = runFrames(137);
    // The corners the last frame drew, as it passed them to the kit.
    const auto last = std::find_if(r.log.rbegin(), r.log.rend(), [](const hl::Call& c) { return c.op == Op::polygon; });
    ASSERT_NE(last, r.log.rend());
    ASSERT_EQ(last->points.size(), 4u);
    std::vector<Vertex> v(4);
    for (int i = 0; i < 4; ++i) v[i] = {last->points[i].x, last->points[i].y, 0, 0};
    int checked = 0;
    // A corner can rest on 800 or 600, one past the last pixel column or row, so such corners have
    // no pixel to read.
    for (const Vertex& c : v)
        if (c.x < 800 && c.y < 600) {
            EXPECT_EQ(hl::pixel(c.x, c.y), 0x008000u) << "corner " << c.x << "," << c.y;
        }
    // Samples every fourth pixel at its centre, leaving out those within 2 pixels of an edge,
    // where the outline may have coloured them.
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4)
            if (inside(v, x + 0.5, y + 0.5) && distanceToEdges(v, x + 0.5, y + 0.5) > 2) {
                ASSERT_EQ(hl::pixel(x, y), 0u) << "interior " << x << "," << y;
                ++checked;
            }
    // Keeps the interior check from passing on a quadrilateral too thin to hold sample points.
    EXPECT_GT(checked, 100);
    int green = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) green += hl::pixel(x, y) == 0x008000u;
    EXPECT_GT(green, 2000) << "a trail of older edges";
}

TEST(Quadbounce, TwoRunsDrawTheSameCanvas) {
    // Copies the canvas out before the next run replaces it; runFrames reseeds, so both runs start
    // from the same corners.
    auto picture = [] {
        runFrames(300);
        std::vector<drawkit::Colour> all;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) all.push_back(hl::pixel(x, y));
        return all;
    };
    EXPECT_EQ(picture(), picture());
}
