// dialog: any text, of any length and not always UTF-8 (a failure's reasons quote what the user
// set), as the message of the close question and of the failure box, laid out and painted at
// densities 1 to 3. The lines must lie within the text, in order, and the buttons within the
// dialog; measuring the text must not change how the buttons' labels measure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/font.h"
#include "input.h"
#include "posix/cairo_dialog.h"

namespace dk = drawkit;

namespace {

void check(const dk::dialog::Layout& layout, const std::string& message) {
    std::size_t end = 0;
    for (const dk::dialog::TextLine& line : layout.lines) {
        if (line.begin < end || line.end < line.begin || line.end > message.size())
            fuzz::broken("a line of the dialog lies outside its text or out of order");
        end = line.end;
    }
    for (const dk::dialog::Box& b : layout.buttons)
        if (b.x < 0 || b.y < 0 || b.w < 1 || b.h < 1 || b.x + b.w > layout.width || b.y + b.h > layout.height)
            fuzz::broken("a button lies outside the dialog");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dk::Font* const font = [] {
        std::string error;
        auto f = dk::Font::find(error);
        if (!f) fuzz::broken(error.c_str());
        return f.release();
    }();
    static const std::vector<std::string> kQuestion = {"OK", "Cancel"}, kFailure = {"OK"};

    fuzz::Input in(data, size);
    const std::uint8_t control = in.byte();
    dk::DialogRequest request;
    request.message = in.rest();
    if (control & 1) {
        request.buttons = kQuestion;
        request.cancelButton = 1;
    } else {
        request.buttons = kFailure;
    }
    const int scale = 1 + control / 2 % 3;

    const dk::dialog::TextMetrics metrics = dk::dialog::metricsOf(*font, scale);
    const double ok = metrics.width("OK");
    const dk::dialog::Layout layout = dk::dialog::layout(request.message, request.buttons, metrics, scale);
    check(layout, request.message);
    if (metrics.width("OK") != ok) fuzz::broken("measuring the message changed how the labels measure");

    dk::dialog::State state(layout, request.defaultButton, request.cancelButton);
    std::string error;
    if (auto image = dk::dialog::Image::create(*font, layout.width, layout.height, error, scale))
        image->paint(request, layout, state, metrics);
    return 0;
}
