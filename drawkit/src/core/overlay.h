// The console overlay: the console's cells drawn over a copy of the canvas, on a fixed grid of
// cells, light grey, with no background. Each glyph is rendered once, at start-up, as a list
// of pixel offsets, so drawing the overlay costs only the pixels of the visible text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/console.h"

namespace drawkit {

class Font;

class Overlay {
  public:
    // For a window of width x height: 25 rows fill the height, glyphs are 1/1.25 of a row, or
    // smaller where that is needed for all 80 columns to fit the width. A factor above 1 gives
    // the overlay of a width / factor x height / factor window, scaled by factor.
    static std::unique_ptr<Overlay> make(const Font& font, int width, int height, std::string& error,
                                         int factor = 1);

    // Draws the console's text, and the cursor mark when cursor is set, into XRGB8888 rows;
    // only into rows top .. bottom-1.
    void draw(std::uint32_t* pixels, int stride, const ConsoleModel& console, bool cursor, int top = 0,
              int bottom = 1 << 30) const;

    // The pixel rows to draw again when the console as shown (with the cursor mark or without)
    // becomes another: where a row's text changed, and where the mark left or came. Empty
    // (first >= second) when nothing did.
    std::pair<int, int> changedRows(const ConsoleModel& shown, bool shownCursor, const ConsoleModel& now,
                                    bool cursor) const;

    int rowPitch() const { return pitch_; }
    int cellWidth() const { return cellWidth_; }
    // The pixel rows that console row r's glyphs can touch: [first, second).
    std::pair<int, int> band(int r) const { return {r * pitch_ + reachTop_, r * pitch_ + reachBottom_}; }

    static constexpr std::uint32_t kGrey = 0xC0C0C0;

  private:
    // A horizontal run of glyph pixels, relative to its cell's top-left corner.
    struct Run {
        std::int16_t dx, dy, length;
    };
    struct Glyph {
        std::uint32_t first = 0, end = 0;        // its runs: runs_[first .. end)
        int left = 0, top = 0, right = 0, bottom = 0;  // the box of its pixels, relative to the cell
    };
    Overlay(int width, int height) : width_(width), height_(height) {}
    void blit(std::uint32_t* pixels, int stride, unsigned char byte, int x0, int y0, int top, int bottom) const;

    int width_, height_;
    int pitch_ = 0, cellWidth_ = 0;
    int reachTop_ = 0, reachBottom_ = 0;  // of all glyphs, relative to their cell
    std::vector<Run> runs_;  // every glyph's runs, glyph after glyph
    Glyph glyphs_[256];
};

}  // namespace drawkit
