#include "core/clip.h"

#include <algorithm>
#include <cmath>

namespace drawkit {
namespace {

constexpr double kPi = 3.141592653589793;

double distanceTo(const Area& a, double x, double y) {
    const double dx = std::max({a.left - x, 0.0, x - a.right});
    const double dy = std::max({a.top - y, 0.0, y - a.bottom});
    return std::hypot(dx, dy);
}

// One step of Sutherland-Hodgman: keeps the side of a line where inside() holds. Clipping by
// one half-plane at a time keeps the winding number of every point on the kept side.
template <typename Inside, typename Cross>
std::vector<PathPoint> clipBy(const std::vector<PathPoint>& in, Inside inside, Cross cross) {
    std::vector<PathPoint> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    PathPoint previous = in.back();
    bool previousIn = inside(previous);
    for (const PathPoint& p : in) {
        const bool pIn = inside(p);
        if (pIn != previousIn) out.push_back(cross(previous, p));
        if (pIn) out.push_back(p);
        previous = p;
        previousIn = pIn;
    }
    return out;
}

PathPoint atX(const PathPoint& a, const PathPoint& b, double x) {
    return {x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
}
PathPoint atY(const PathPoint& a, const PathPoint& b, double y) {
    return {a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
}

}  // namespace

std::vector<PathPoint> ellipseOutline(double cx, double cy, double rx, double ry, const Area& keep) {
    // A chord of an angle step d spans at most m * d and leaves the curve by at most m * d^2 / 8,
    // m being the larger radius. Near keep the step keeps that within 0.05 pixel; farther off it
    // grows with the distance, so that no step reaches keep unseen.
    const double m = std::max({std::fabs(rx), std::fabs(ry), 1.0});
    const double fine = std::sqrt(8 * 0.05 / m);
    std::vector<PathPoint> points;
    for (double angle = 0; angle < 2 * kPi;) {
        const PathPoint p{cx + rx * std::cos(angle), cy + ry * std::sin(angle)};
        points.push_back(p);
        angle += std::max(fine, std::min(distanceTo(keep, p.x, p.y) / (2 * m), kPi / 16));
    }
    return points;
}

std::vector<PathPoint> clipPath(const std::vector<PathPoint>& path, const Area& keep) {
    std::vector<PathPoint> p = clipBy(path, [&](const PathPoint& q) { return q.x >= keep.left; },
                                      [&](const PathPoint& a, const PathPoint& b) { return atX(a, b, keep.left); });
    p = clipBy(p, [&](const PathPoint& q) { return q.x <= keep.right; },
               [&](const PathPoint& a, const PathPoint& b) { return atX(a, b, keep.right); });
    p = clipBy(p, [&](const PathPoint& q) { return q.y >= keep.top; },
               [&](const PathPoint& a, const PathPoint& b) { return atY(a, b, keep.top); });
    return clipBy(p, [&](const PathPoint& q) { return q.y <= keep.bottom; },
                  [&](const PathPoint& a, const PathPoint& b) { return atY(a, b, keep.bottom); });
}

}  // namespace drawkit
