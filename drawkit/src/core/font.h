// The kit's one font: a monospace face, used by the canvas text and the console overlay. The
// system's font lookup finds it (core/system.h) and defines FontFace, the face as its text
// library holds it.
#pragma once

#include <memory>
#include <string>

namespace drawkit {

struct FontFace;

class Font {
  public:
    // "Lucida Console" if it is installed, else the system's monospace face; null with the
    // reason in error when there is no font at all.
    static std::unique_ptr<Font> find(std::string& error);
    Font(std::unique_ptr<FontFace> face, std::string name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontFace& face() const { return *face_; }
    const std::string& name() const { return name_; }

  private:
    std::unique_ptr<FontFace> face_;
    std::string name_;
};

}  // namespace drawkit
