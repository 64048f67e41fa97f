// The dialog drawn with Cairo: the dialog font's metrics, which its layout is made with, and its
// picture, an RGB24 image as large as the layout in which a request is painted in a state. A
// window platform only copies the image's pixels to its window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/dialog.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace drawkit {

class Font;

namespace dialog {

// The dialog's background, also for any room a window manager adds around the picture.
constexpr std::uint32_t kBackground = 0xF0F0F0;

// The font at the dialog's size, scale times as large for a dense screen (see dialog::layout).
TextMetrics metricsOf(const Font& font, int scale = 1);

class Image {
  public:
    // A width x height picture drawn with font, its text and lines scale times as large as at 1;
    // null, with the reason in error, when Cairo cannot make it.
    static std::unique_ptr<Image> create(const Font& font, int width, int height, std::string& error,
                                         int scale = 1);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The whole picture: the message's lines, then the buttons, each with its label, the focused
    // one framed, the armed one under the pointer pressed. metrics are those layout was made with,
    // at the picture's scale.
    void paint(const DialogRequest& request, const Layout& layout, const State& state, const TextMetrics& metrics);

    // Cairo's RGB24: rows of stride bytes, a pixel in a native-endian 32-bit word 0x00RRGGBB.
    const unsigned char* pixels() const;
    int stride() const;
    int width() const;
    int height() const;

  private:
    Image(cairo_surface_t* surface, cairo_t* cr, int scale) : surface_(surface), cr_(cr), scale_(scale) {}
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int scale_;
};

}  // namespace dialog
}  // namespace drawkit
