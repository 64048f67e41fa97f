#include "core/clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

int toPixel(double v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, -1073741824.0, 1073741824.0));
}

bool outOfRange(int v) { return v < -kFar || v > kFar; }

Box boxOf(double x1, double y1, double x2, double y2) {
    const int ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

int padOf(const Pen& pen) { return (pen.width + 1) / 2 + 2; }

bool offCanvas(const Box& b, int pad, const Canvas& canvas) {
    return b.right < -pad || b.bottom < -pad || b.left > canvas.width() + pad || b.top > canvas.height() + pad;
}

Box clampBox(const Box& b, int pad, const Canvas& canvas) {
    return {std::max(b.left, -pad), std::max(b.top, -pad), std::min(b.right, canvas.width() + pad),
            std::min(b.bottom, canvas.height() + pad)};
}

Area keepArea(int pad, const Canvas& canvas) {
    return {-double(pad), -double(pad), double(canvas.width() + pad), double(canvas.height() + pad)};
}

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

Arc rayArc(double cx, double cy, double rx, double ry, double start, double sweep) {
    // The curve's parameter t at the ray's angle a: where tan t = (rx / ry) tan a. Half turns of
    // a are half turns of t, which places the span in t, whatever the rounding, and keeps its
    // sign.
    const auto parameter = [&](double degrees) {
        const double a = degrees * kPi / 180;
        return std::atan2(rx * std::sin(a), ry * std::cos(a));
    };
    const double first = std::fmod(start, 360.0), from = parameter(first);
    const double halves = std::floor(std::fabs(sweep) / 180) * kPi;
    double span = std::fmod((parameter(first + sweep) - from) * (sweep < 0 ? -1 : 1) + 2 * kPi, 2 * kPi);
    if (span < halves - kPi / 2) span += 2 * kPi;
    if (span > halves + 1.5 * kPi) span -= 2 * kPi;
    span = sweep == 0 ? 0 : std::copysign(std::clamp(span, halves, halves + kPi), sweep);
    return {cx, cy, rx, ry, from, span};
}

std::vector<PathPoint> ellipseArc(const Arc& arc, const Area& keep) {
    const double cx = arc.cx, cy = arc.cy, rx = arc.rx, ry = arc.ry, from = arc.from, span = arc.span;
    const auto at = [&](double t) { return PathPoint{cx + rx * std::cos(t), cy - ry * std::sin(t)}; };
    // Steps as ellipseOutline's, the last one shortened to end on the arc's end.
    const double m = std::max({std::fabs(rx), std::fabs(ry), 1.0});
    const double fine = std::sqrt(8 * 0.05 / m);
    std::vector<PathPoint> points;
    for (double done = 0; done < std::fabs(span);) {
        const PathPoint p = at(from + std::copysign(done, span));
        points.push_back(p);
        done += std::max(fine, std::min(distanceTo(keep, p.x, p.y) / (2 * m), kPi / 16));
    }
    points.push_back(at(from + span));
    return points;
}

std::vector<std::vector<PathPoint>> clipPolyline(const std::vector<PathPoint>& path, const Area& keep) {
    std::vector<std::vector<PathPoint>> parts;
    const auto inside = [&](const PathPoint& p) {
        return p.x >= keep.left && p.x <= keep.right && p.y >= keep.top && p.y <= keep.bottom;
    };
    if (path.size() == 1) {
        if (inside(path[0])) parts.push_back(path);
        return parts;
    }
    std::vector<PathPoint> part;
    for (std::size_t i = 1; i < path.size(); ++i) {
        // Liang-Barsky: the segment a + u (b - a), 0 <= u <= 1, inside keep for u in [u0, u1].
        const PathPoint a = path[i - 1], b = path[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double u0 = 0, u1 = 1;
        bool misses = false;
        for (const auto& [p, q] : {std::pair{-dx, a.x - keep.left}, {dx, keep.right - a.x},
                                   {-dy, a.y - keep.top}, {dy, keep.bottom - a.y}}) {
            if (p == 0) {
                misses = misses || q < 0;
            } else if (p < 0) {
                u0 = std::max(u0, q / p);
            } else {
                u1 = std::min(u1, q / p);
            }
        }
        if (misses || u0 > u1) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
            continue;
        }
        if (part.empty() || u0 > 0) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.assign(1, u0 > 0 ? PathPoint{a.x + u0 * dx, a.y + u0 * dy} : a);
        }
        part.push_back(u1 < 1 ? PathPoint{a.x + u1 * dx, a.y + u1 * dy} : b);
        if (u1 < 1) {
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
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
