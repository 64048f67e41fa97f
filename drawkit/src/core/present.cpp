/*
 * Turns scale settings, screen density and the room on the screen into a window's size and place,
 * and maps window pixels back to canvas pixels. Text settings become factors first; the dense one
 * bounds fitScale's search, and placeWindow applies a scale. Both size the picture through
 * presentedSize, so a scale found to fit gives the same pixel counts when placed. Nothing is kept
 * between calls.
 */
#include "core/present.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace drawkit {

double userScale(const char* text, std::string& error) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Negating the range check also refuses NaN, which strtod accepts; trailing text, as in "2x",
    // is refused too.
    if (end == text || *end != '\0' || !(value >= 0.1 && value <= 8)) {
        error = std::string("DRAWKIT_SCALE=") + text + " is not a factor from 0.1 to 8; it is ignored";
        return 0;
    }
    return value;
}

double resourceDpi(const char* resources) {
    if (!resources) return 0;
    static const char kName[] = "Xft.dpi:";
    for (const char* line = resources; line && *line;) {
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) return std::max(0.0, std::atof(line + sizeof kName - 1));
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
    return 0;
}

int denseScale(double dpi, const char* gdkScale) {
    if (gdkScale && *gdkScale) {
        // In long, so that a number past int's range is out of range rather than wrapped.
        const long factor = std::strtol(gdkScale, nullptr, 10);
        // Anything else, text without a number included (0), falls through to the dpi.
        if (factor >= 1 && factor <= 8) return int(factor);
    }
    // Clamped before it becomes an int: any Xft.dpi may be set, NaN and 1e40 too.
    const double factor = std::floor(dpi / 96 + 1e-9);
    // NaN fails both comparisons and gives 1; 144 dpi gives 1, 192 gives 2.
    return factor >= 8 ? 8 : factor >= 1 ? int(factor) : 1;
}

// The small addend keeps a product a hair under a whole number from losing a pixel.
int presentedSize(int size, double scale) { return std::max(1, int(std::floor(size * scale + 1e-9))); }

double fitScale(int width, int height, const Frame& frame, const ScreenArea& usable, int dense) {
    const int roomX = usable.width - frame.left - frame.right, roomY = usable.height - frame.top - frame.bottom;
    const auto fits = [&](double scale) {
        return presentedSize(width, scale) <= roomX && presentedSize(height, scale) <= roomY;
    };
    // Whole factors between dense and 1 are tried too, largest first.
    for (int factor = std::max(dense, 1); factor >= 1; --factor)
        if (fits(factor)) return factor;
    if (roomX < 1 || roomY < 1) return 1;  // no usable area known: as it is
    // An 800 x 600 canvas in 1000 x 580 of room gets 580/600, shown as 773 x 580.
    return std::min(double(roomX) / width, double(roomY) / height);
}

ScreenArea centredIn(const ScreenArea& usable, int width, int height, const Frame& frame) {
    const int outerWidth = width + frame.left + frame.right, outerHeight = height + frame.top + frame.bottom;
    return {usable.x + (usable.width - outerWidth) / 2 + frame.left, usable.y + (usable.height - outerHeight) / 2 + frame.top,
            width, height};
}

Placement placeWindow(int width, int height, double scale, const ScreenArea& usable, const Frame& frame,
                      bool centred) {
    Placement p;
    p.width = presentedSize(width, scale);
    p.height = presentedSize(height, scale);
    p.placed = centred && usable.width > 0;
    if (p.placed) {
        p.at = centredIn(usable, p.width, p.height, frame);
        // An oversized window makes the centring offset negative; this pulls its frame back to the
        // area's edge.
        p.at.x = std::max(p.at.x, usable.x + frame.left);
        p.at.y = std::max(p.at.y, usable.y + frame.top);
    }
    p.outerWidth = p.width + frame.left + frame.right;
    p.outerHeight = p.height + frame.top + frame.bottom;
    p.tooLarge = usable.width > 0 && (p.outerWidth > usable.width || p.outerHeight > usable.height);
    return p;
}

bool canvasPixel(int x, int y, int width, int height, int shownWidth, int shownHeight, int& cx, int& cy) {
    if (x < 0 || y < 0 || x >= shownWidth || y >= shownHeight) return false;
    // With 100 canvas pixels shown across 200, x = 3 gives 3.5 * 100 / 200 = 1.75, so pixel 1.
    cx = int((x + 0.5) * width / shownWidth);
    cy = int((y + 0.5) * height / shownHeight);
    return true;
}

}  // namespace drawkit
