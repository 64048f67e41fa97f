// The kit's own dialog in the page: its picture (posix/cairo_dialog.h) in a frame over the
// canvas, driven by the page's keys and pointer.
#pragma once

#include <functional>
#include <string>

#include "core/dialog.h"
#include "web/web_page.h"

namespace drawkit {

class Font;

constexpr int kPageDialogCancelled = -2;

// Shows the dialog and waits for its answer, the chosen button's index; -1 with the reason in
// error when it cannot be shown; kPageDialogCancelled, unanswered, once cancelled is true. The
// page's events that are not the dialog's go to other; idle runs after each wait. scale is the
// screen's dense factor.
int runPageDialog(const DialogRequest& request, const Font& font, int scale, const bool& cancelled,
                  const std::function<void(const PageEvent&)>& other, const std::function<void()>& idle,
                  std::string& error);

}  // namespace drawkit
