// The kit's font as Cairo holds it, on every system that draws with Cairo.
#pragma once

#include <cairo.h>

#include "core/font.h"

namespace drawkit {

struct FontFace {
    cairo_font_face_t* cairo;
};

}  // namespace drawkit
