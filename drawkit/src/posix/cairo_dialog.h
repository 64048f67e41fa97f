// The dialog drawn with Cairo: the dialog font's metrics, which its layout is made with, and its
// picture, an RGB24 image as large as the layout in which a request is painted in a state
// (dialog::metricsOf and dialog::Image, core/dialog.h). A window platform only copies the image's
// pixels to its window.
#pragma once

#include <cstdint>

#include "core/dialog.h"

namespace drawkit {
namespace dialog {

// The dialog's background, also for any room a window manager adds around the picture.
constexpr std::uint32_t kBackground = 0xF0F0F0;

}  // namespace dialog
}  // namespace drawkit
