// Draws the programs' menu icons, each as a scalable SVG and a 48 x 48 PNG:
//     draw_icons OUTDIR     writes OUTDIR/driftpad.svg, OUTDIR/driftpad.png, and the same for quadbounce
// Each icon shows what its program draws: green outlines over black, the newest on top.
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kSize = 48;  // the drawing's units; the PNG has one pixel per unit

void background(cairo_t* cr) {
    const double r = 8, s = kSize;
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

void outline(cairo_t* cr, double green, double width) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, green, 0);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// driftpad: the drifting ellipse's trail along a curve, growing as it goes.
void driftpad(cairo_t* cr) {
    background(cr);
    constexpr int kSteps = 7;
    for (int i = 0; i < kSteps; ++i) {
        const double t = double(i) / (kSteps - 1);
        const double cx = 11 + 24 * t, cy = 36 - 22 * t + 6 * std::sin(t * M_PI);
        const double rx = 6 + 3 * t, ry = 4.5 + 2 * t;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        outline(cr, i == kSteps - 1 ? 1.0 : 0.5, i == kSteps - 1 ? 2.0 : 1.5);
    }
}

// quadbounce: three frames of the bouncing quadrilateral, drawn over one another.
void quadbounce(cairo_t* cr) {
    background(cr);
    const double frames[3][4][2] = {
        {{7, 12}, {24, 6}, {33, 26}, {10, 30}},
        {{11, 17}, {30, 10}, {37, 32}, {13, 36}},
        {{15, 22}, {37, 14}, {41, 39}, {16, 42}},
    };
    for (int f = 0; f < 3; ++f) {
        cairo_new_path(cr);
        for (const auto& p : frames[f]) cairo_line_to(cr, p[0], p[1]);
        cairo_close_path(cr);
        outline(cr, f == 2 ? 1.0 : 0.5, f == 2 ? 2.0 : 1.5);
    }
}

bool finish(cairo_surface_t* surface, const std::string& path) {
    cairo_surface_flush(surface);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) std::fprintf(stderr, "draw_icons: %s: %s\n", path.c_str(), cairo_status_to_string(status));
    return status == CAIRO_STATUS_SUCCESS;
}

bool draw(void (*icon)(cairo_t*), cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    icon(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return ok;
}

bool write(const std::string& dir, const char* name, void (*icon)(cairo_t*)) {
    const std::string svg = dir + "/" + name + ".svg", png = dir + "/" + name + ".png";
    cairo_surface_t* vector = cairo_svg_surface_create(svg.c_str(), kSize, kSize);
    cairo_svg_surface_set_document_unit(vector, CAIRO_SVG_UNIT_PX);
    if (!draw(icon, vector) || !finish(vector, svg)) return false;

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kSize), int(kSize));
    if (!draw(icon, image)) return false;
    const cairo_status_t written = cairo_surface_write_to_png(image, png.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "draw_icons: %s: %s\n", png.c_str(), cairo_status_to_string(written));
        cairo_surface_destroy(image);
        return false;
    }
    return finish(image, png);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTDIR\n");
        return 2;
    }
    return write(argv[1], "driftpad", driftpad) && write(argv[1], "quadbounce", quadbounce) ? 0 : 1;
}
