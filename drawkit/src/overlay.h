// The console overlay: the console's cells drawn over a copy of the canvas, on a fixed grid of
// cells, light grey, with no background. Each glyph is rendered once, at start-up, as a list
// of pixel offsets, so drawing the overlay costs only the pixels of the visible text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console.h"

namespace drawkit {

class Font;

class Overlay {
  public:
    // For a window of width x height: 25 rows fill the height, glyphs are 1/1.25 of a row.
    static std::unique_ptr<Overlay> make(const Font& font, int width, int height, std::string& error);

    // Draws the console's text, and the cursor mark when cursor is set, into XRGB8888 rows.
    void draw(std::uint32_t* pixels, int stride, const ConsoleModel& console, bool cursor) const;

    int rowPitch() const { return pitch_; }
    int cellWidth() const { return cellWidth_; }

    static constexpr std::uint32_t kGrey = 0xC0C0C0;

  private:
    struct Offset {
        std::int16_t dx, dy;
    };
    Overlay(int width, int height) : width_(width), height_(height) {}
    void blit(std::uint32_t* pixels, int stride, unsigned char byte, int x0, int y0) const;

    int width_, height_;
    int pitch_ = 0, cellWidth_ = 0;
    std::vector<Offset> offsets_;    // every glyph's pixels, glyph after glyph
    std::uint32_t first_[257] = {};  // glyph b owns offsets_[first_[b] .. first_[b + 1])
};

}  // namespace drawkit
