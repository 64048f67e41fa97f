// The kit's one font: a monospace face, used by the canvas text and the console overlay. Found
// through fontconfig (posix/fontconfig_font.cpp), or among GDI's fonts on Windows
// (windows/gdi_font.cpp).
#pragma once

#include <memory>
#include <string>

#ifdef _WIN32
namespace drawkit {
using FontFace = std::wstring;  // a GDI face name, with Cyrillic
}
#else
typedef struct _cairo_font_face cairo_font_face_t;
namespace drawkit {
using FontFace = cairo_font_face_t*;
}
#endif

namespace drawkit {

class Font {
  public:
    // "Lucida Console" if it is installed, else the system's monospace face; null with the
    // reason in error when there is no font at all.
    static std::unique_ptr<Font> find(std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontFace& face() const { return face_; }
    const std::string& name() const { return name_; }

  private:
    Font(FontFace face, std::string name) : face_(std::move(face)), name_(std::move(name)) {}
    FontFace face_;
    std::string name_;
};

}  // namespace drawkit
