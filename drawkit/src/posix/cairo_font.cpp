/*
 * Font owns its Cairo face: the destructor gives up that reference.
 */
#include "posix/cairo_font.h"

namespace drawkit {

Font::Font(std::unique_ptr<FontFace> face, std::string name) : face_(std::move(face)), name_(std::move(name)) {}

Font::~Font() { cairo_font_face_destroy(face_->cairo); }

}  // namespace drawkit
