// The kit's own dialog in the page: its picture in a frame over the canvas, driven by the page's
// keys and pointer; the core runs it (core/dialog_window.h).
#pragma once

#include <functional>

#include "core/dialog_window.h"
#include "web/web_page.h"

namespace drawkit {

// The dialog's frame in the page, for runDialog() and askInDialog(). The page's events that are
// not the dialog's go to other.
OpenDialog pageDialog(std::function<void(const PageEvent&)> other);

}  // namespace drawkit
