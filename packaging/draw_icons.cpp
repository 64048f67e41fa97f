// Draws the programs' icons: a scalable SVG and PNG drawings of each size the desktops and Windows
// show, each drawn for its size:
//     draw_icons OUTDIR     writes OUTDIR/driftpad.svg, OUTDIR/driftpad.png (48 x 48), and
//                           OUTDIR/driftpad-N.png for N = 16, 24, 32, 48 and 256; the same for
//                           quadbounce
// Each icon shows what its program draws: green outlines over black, the newest on top. Small
// drawings have fewer, bolder and brighter outlines, so that at 16 pixels each is still a line of
// its own rather than a dark blur.
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kUnits = 48;  // the drawing's units: a 48 x 48 drawing has one pixel per unit
constexpr int kSizes[] = {16, 24, 32, 48, 256};

// How a drawing of `pixels` pixels is made.
struct Detail {
    double pixels;
    int trail;            // driftpad's ellipses
    int frames;           // quadbounce's quadrilaterals
    double newest, older; // outline widths, in pixels up to 48 and in units above
    double older_green;   // the older outlines' green
    double grow;          // driftpad's ellipses are drawn this much larger
    bool snap;            // straight lines on pixel centres
};

Detail detail(double pixels) {
    if (pixels <= 16) return {pixels, 2, 2, 1.5, 1, 0.7, 1.5, true};
    if (pixels <= 24) return {pixels, 3, 2, 1.5, 1, 0.65, 1.3, true};
    if (pixels <= 32) return {pixels, 5, 3, 2, 1, 0.55, 1.1, true};
    return {pixels, 7, 3, 2, 1.5, 0.5, 1, false};
}

// A width given in pixels, in the drawing's units: widths grow with the drawing only above 48.
double units(const Detail& d, double width) { return d.pixels <= kUnits ? width * kUnits / d.pixels : width; }

void background(cairo_t* cr, const Detail& d) {
    const double r = d.pixels <= 16 ? 9 : 8, s = kUnits;
    cairo_new_sub_path(cr);
    cairo_arc(cr, s - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, s - r, s - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, s - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
}

void outline(cairo_t* cr, const Detail& d, bool newest) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, newest ? 1.0 : d.older_green, 0);
    cairo_set_line_width(cr, units(d, newest ? d.newest : d.older));
    cairo_stroke(cr);
}

// A point of the drawing, on the centre of its pixel when the drawing is small: a 1-pixel line
// there covers one row of pixels instead of two half-lit ones.
void line_to(cairo_t* cr, const Detail& d, double x, double y) {
    if (d.snap) {
        cairo_user_to_device(cr, &x, &y);
        x = std::floor(x) + 0.5;
        y = std::floor(y) + 0.5;
        cairo_device_to_user(cr, &x, &y);
    }
    cairo_line_to(cr, x, y);
}

// driftpad: the drifting ellipse's trail along a curve, growing as it goes.
void driftpad(cairo_t* cr, const Detail& d) {
    background(cr, d);
    for (int i = 0; i < d.trail; ++i) {
        const double t = d.trail > 1 ? double(i) / (d.trail - 1) : 1;
        const double cx = 11 + 24 * t, cy = 36 - 22 * t + 6 * std::sin(t * M_PI);
        const double rx = (6 + 3 * t) * d.grow, ry = (4.5 + 2 * t) * d.grow;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        outline(cr, d, i == d.trail - 1);
    }
}

// quadbounce: the last frames of the bouncing quadrilateral, drawn over one another.
void quadbounce(cairo_t* cr, const Detail& d) {
    background(cr, d);
    const double frames[3][4][2] = {
        {{7, 12}, {24, 6}, {33, 26}, {10, 30}},
        {{11, 17}, {30, 10}, {37, 32}, {13, 36}},
        {{15, 22}, {37, 14}, {41, 39}, {16, 42}},
    };
    for (int f = 3 - d.frames; f < 3; ++f) {
        cairo_new_path(cr);
        for (const auto& p : frames[f]) line_to(cr, d, p[0], p[1]);
        cairo_close_path(cr);
        outline(cr, d, f == 2);
    }
}

using Icon = void (*)(cairo_t*, const Detail&);

bool finish(cairo_surface_t* surface, const std::string& path) {
    cairo_surface_flush(surface);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) std::fprintf(stderr, "draw_icons: %s: %s\n", path.c_str(), cairo_status_to_string(status));
    return status == CAIRO_STATUS_SUCCESS;
}

bool draw(Icon icon, const Detail& d, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, d.pixels / kUnits, d.pixels / kUnits);
    icon(cr, d);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return ok;
}

bool write_png(const std::string& png, Icon icon, int pixels) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    if (!draw(icon, detail(pixels), image)) {
        cairo_surface_destroy(image);
        return false;
    }
    const cairo_status_t written = cairo_surface_write_to_png(image, png.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "draw_icons: %s: %s\n", png.c_str(), cairo_status_to_string(written));
        cairo_surface_destroy(image);
        return false;
    }
    return finish(image, png);
}

bool write(const std::string& dir, const char* name, Icon icon) {
    const std::string svg = dir + "/" + name + ".svg";
    cairo_surface_t* vector = cairo_svg_surface_create(svg.c_str(), kUnits, kUnits);
    cairo_svg_surface_set_document_unit(vector, CAIRO_SVG_UNIT_PX);
    if (!draw(icon, detail(kUnits), vector) || !finish(vector, svg)) return false;
    if (!write_png(dir + "/" + name + ".png", icon, int(kUnits))) return false;
    return std::all_of(std::begin(kSizes), std::end(kSizes), [&](int pixels) {
        return write_png(dir + "/" + name + "-" + std::to_string(pixels) + ".png", icon, pixels);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTDIR\n");
        return 2;
    }
    return write(argv[1], "driftpad", driftpad) && write(argv[1], "quadbounce", quadbounce) ? 0 : 1;
}
