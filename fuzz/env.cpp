// env: the kit's environment as any strings: DRAWKIT_SCALE, GDK_SCALE and the X resources that
// carry Xft.dpi, read as the window thread reads them, then the window's size worked out from
// them for a canvas and a screen of the input's choosing, and a canvas scaled to that size.
// DRAWKIT_STATS names a file the kit writes, so it is not fuzzed: any string would be any path.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/present.h"
#include "core/scaler.h"
#include "input.h"

namespace dk = drawkit;

namespace {

// The next string of the input, up to a NUL or its end.
std::string field(const std::string& all, std::size_t& at) {
    if (at >= all.size()) return {};
    const std::size_t end = std::min(all.find('\0', at), all.size());
    std::string s = all.substr(at, end - at);
    at = end + 1;
    return s;
}

// Scaled canvases stay this small, so that every factor up to 8 is quick.
constexpr int kMaxCanvas = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int width = 1 + in.byte() % kMaxCanvas, height = 1 + in.byte() % kMaxCanvas;
    dk::ScreenArea usable;
    usable.x = in.raw<std::int16_t>();
    usable.y = in.raw<std::int16_t>();
    usable.width = in.raw<std::int16_t>();
    usable.height = in.raw<std::int16_t>();
    const dk::Frame frame{in.byte(), in.byte(), in.byte(), in.byte()};
    const std::string all = in.rest();
    std::size_t at = 0;
    const std::string scaleText = field(all, at), gdkScale = field(all, at), resources = field(all, at);

    setenv("DRAWKIT_SCALE", scaleText.c_str(), 1);
    setenv("GDK_SCALE", gdkScale.c_str(), 1);
    std::string error;
    const double user = dk::userScale(std::getenv("DRAWKIT_SCALE"), error);
    if (user != 0 && !(user >= 0.1 && user <= 8)) fuzz::broken("DRAWKIT_SCALE gave a factor outside 0.1 to 8");
    if (user == 0 && !scaleText.empty() && error.empty()) fuzz::broken("DRAWKIT_SCALE was ignored without a word");
    const int dense = dk::denseScale(dk::resourceDpi(resources.c_str()), std::getenv("GDK_SCALE"));
    if (dense < 1 || dense > 8) fuzz::broken("a dense factor outside 1 to 8");

    const double scale = user ? user : dk::fitScale(width, height, frame, usable, dense);
    if (!(scale > 0 && std::isfinite(scale))) fuzz::broken("no window size for the canvas");
    const int shownWidth = dk::presentedSize(width, scale), shownHeight = dk::presentedSize(height, scale);
    if (shownWidth < 1 || shownHeight < 1) fuzz::broken("a window of no pixels");
    dk::centredIn(usable, shownWidth, shownHeight, frame);

    // A small canvas stays small at any factor the user may give; a fitted one may not.
    if (shownWidth > 8 * kMaxCanvas || shownHeight > 8 * kMaxCanvas) return 0;
    std::vector<std::uint32_t> canvas(std::size_t(width) * height);
    for (std::size_t i = 0; i < canvas.size(); ++i) canvas[i] = std::uint32_t(i * 0x9E3779B1u) & 0xFFFFFF;
    std::vector<std::uint32_t> window(std::size_t(shownWidth) * shownHeight);
    dk::Scaler scaler(width, height, shownWidth, shownHeight);
    const dk::Scaler::Rows rows = scaler.scale(canvas.data(), width, {0, height}, {}, window.data(), shownWidth);
    if (rows.first != 0 || rows.last != shownHeight) fuzz::broken("a scaled canvas left window rows out");
    return 0;
}
