// Which part of the canvas a shape touches: the pixels of its coordinates, the pad its outline
// reaches past its path, and whether it falls on the canvas at all. Shapes that reach far past
// the canvas, where the rasteriser's fixed-point coordinates end: their outlines are turned into
// paths in doubles and clipped to a box around the canvas, so that what falls on the canvas is
// drawn and nothing else is computed.
#pragma once

#include <vector>

#include "core/canvas.h"

namespace drawkit {

// A box in canvas coordinates, pixel (x, y) covering [x, x + 1) x [y, y + 1).
struct Area {
    double left, top, right, bottom;
};

// Beyond this, coordinates leave the rasteriser's fixed-point range: shapes that reach so far
// are clipped in doubles first.
constexpr int kFar = 1 << 22;

// Truncates toward zero, as a C cast would, without its undefined behaviour out of range.
int toPixel(double v);
bool outOfRange(int v);  // past kFar either way
// The box with corners (x1, y1) and (x2, y2), in pixels, either corner first.
Box boxOf(double x1, double y1, double x2, double y2);

// How far past a shape's path its outline reaches: half the pen's width, along an edge and round
// any corner (the canvases join outlines round), and two more for the rasterisers' rounding. So
// the rows a shape spans, this much wider, take in every pixel it changes, and a shape this far
// past the canvas leaves the canvas alone.
int padOf(const Pen& pen);
// True when nothing of the box, with an outline pad pixels wide, falls on the canvas.
bool offCanvas(const Box& b, int pad, const Canvas& canvas);
// The box clamped to just past the canvas, which keeps every visible pixel of a rectangle.
Box clampBox(const Box& b, int pad, const Canvas& canvas);
// The canvas with room for an outline around it: what a clipped path keeps.
Area keepArea(int pad, const Canvas& canvas);

// The closed outline of the ellipse with centre (cx, cy) and radii rx, ry, as points no more
// than 0.05 pixel from it inside keep, and coarser where it runs far from keep.
std::vector<PathPoint> ellipseOutline(double cx, double cy, double rx, double ry, const Area& keep);

// The arc from start degrees through sweep degrees (|sweep| < 360), its ends where rays from the
// centre at those angles meet the curve.
Arc rayArc(double cx, double cy, double rx, double ry, double start, double sweep);

// The points of the arc of that ellipse (Arc, in canvas.h) from its start to its end, spaced as
// ellipseOutline's.
std::vector<PathPoint> ellipseArc(const Arc& arc, const Area& keep);

// The part of the closed path inside keep, as a closed path that fills every point inside keep
// as the whole path does, with either fill rule. Edges on keep's border are added.
std::vector<PathPoint> clipPath(const std::vector<PathPoint>& path, const Area& keep);

// The parts of the open path inside keep, each an open path; none when it misses keep. A path of
// one point is kept whole when the point lies inside.
std::vector<std::vector<PathPoint>> clipPolyline(const std::vector<PathPoint>& path, const Area& keep);

}  // namespace drawkit
