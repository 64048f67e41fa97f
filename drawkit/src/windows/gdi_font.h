// The kit's font as GDI knows it: by its face name.
#pragma once

#include <string>

#include "core/font.h"

namespace drawkit {

struct FontFace {
    std::wstring name;  // a GDI face name, with Cyrillic
};

}  // namespace drawkit
