// The kit's one font: a monospace face found through fontconfig, used by the canvas text and
// the console overlay.
#pragma once

#include <memory>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace drawkit {

class Font {
  public:
    // "Lucida Console" if it is installed, else the system's monospace face; null with the
    // reason in error when fontconfig finds no font at all.
    static std::unique_ptr<Font> find(std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    cairo_font_face_t* face() const { return face_; }
    const std::string& name() const { return name_; }

  private:
    Font(cairo_font_face_t* face, std::string name) : face_(face), name_(std::move(name)) {}
    cairo_font_face_t* face_;
    std::string name_;
};

}  // namespace drawkit
