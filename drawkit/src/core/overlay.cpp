/*
 * Lays the console's cells out on a pixel grid and paints their text in one flat grey. make() does
 * the costly work once: it settles the cell size, renders each visible byte into a scratch mask
 * and keeps the mask's set pixels as horizontal runs in one shared array. draw() then replays
 * those runs through blit(), which clips them to the window and the asked rows. changedRows()
 * compares two console states and gives the rows a repaint must cover, using the same bands that
 * draw() uses to skip rows.
 */
#include "core/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/font.h"
#include "core/glyphs.h"
#include "core/handoff.h"

namespace drawkit {

std::unique_ptr<Overlay> Overlay::make(const Font& font, int width, int height, std::string& error, int factor) {
    std::unique_ptr<Overlay> overlay(new Overlay(width, height));
    // The grid is laid out at width / factor x height / factor and scaled by factor, so that a
    // window shown at a whole multiple of its canvas has its canvas's console, only larger.
    factor = std::max(1, factor);
    // Both are held at 1 or more, so a tiny window still gets a usable grid. A height of 600 at
    // factor 1 gives a pitch of 24 and a glyph size of 19.2; a height that isn't a multiple leaves
    // spare pixel rows at the bottom.
    const int laidWidth = std::max(1, width / factor), laidPitch = std::max(1, height / factor / kConsoleRows);
    overlay->pitch_ = laidPitch * factor;
    // Glyphs of 1/1.25 of a row, unless 80 cells of that size are wider than the window: then as
    // large as lets every column show.
    double glyphSize = laidPitch / 1.25;
    auto renderer = GlyphRenderer::make(font, glyphSize, error);
    if (!renderer) return nullptr;
    const int widest = std::max(1, laidWidth / kConsoleColumns);
    // The advance need not shrink exactly with the size, so each try measures again and aims a
    // tenth of a pixel lower. At width 640 widest is 8: an advance of 10 scales the size by 0.8,
    // and if the result still rounds to 9, the next try aims at 7.9.
    for (int tries = 0; tries < 4 && std::lround(renderer->advance()) > widest; ++tries) {
        glyphSize *= (widest - 0.1 * tries) / renderer->advance();
        renderer = GlyphRenderer::make(font, glyphSize, error);
        if (!renderer) return nullptr;
    }
    // The clamp keeps the columns inside the width even if the tries ran out. Rounding comes
    // before the multiplication, so the scaled cell is an exact multiple of the unscaled one.
    overlay->cellWidth_ = int(std::clamp<long>(std::lround(renderer->advance()), 1, widest)) * factor;
    if (factor > 1) {
        renderer = GlyphRenderer::make(font, glyphSize * factor, error);
        if (!renderer) return nullptr;
    }

    // One scratch mask, three cells wide and two rows high, with the cell at its centre so
    // that glyphs reaching past their cell are kept whole.
    const int cw = overlay->cellWidth_, ph = overlay->pitch_;
    const int sw = cw * 3, sh = ph * 2, ox = cw, oy = ph / 2;
    if (!renderer->setArea(sw, sh, error)) return nullptr;
    for (int b = 0; b < 256; ++b) {
        Glyph& glyph = overlay->glyphs_[b];
        // Indices, not pointers, because runs_ may reallocate as it grows. Equal first and end
        // mark a byte with nothing to draw, which blit() tests.
        glyph.first = glyph.end = std::uint32_t(overlay->runs_.size());
        if (b <= 0x20 || b == 0x7F) continue;  // controls and blank draw nothing
        int stride = 0;
        const unsigned char* data = renderer->render(static_cast<unsigned char>(b), ox, oy, stride);
        // An inside-out box, so that the first run found sets all four sides.
        glyph.left = glyph.top = 1 << 20;
        glyph.right = glyph.bottom = -(1 << 20);
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw;) {
                // Coverage is cut at half: a pixel is either fully grey or left alone, so drawing
                // never blends.
                if (data[y * stride + x] < 128) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < sw && data[y * stride + x] >= 128) ++x;
                overlay->runs_.push_back({std::int16_t(from - ox), std::int16_t(y - oy), std::int16_t(x - from)});
                glyph.left = std::min(glyph.left, from - ox);
                glyph.right = std::max(glyph.right, x - ox);
                glyph.top = std::min(glyph.top, y - oy);
                glyph.bottom = std::max(glyph.bottom, y - oy + 1);
            }
        }
        glyph.end = std::uint32_t(overlay->runs_.size());
        if (glyph.first != glyph.end) {
            overlay->reachTop_ = std::min(overlay->reachTop_, glyph.top);
            overlay->reachBottom_ = std::max(overlay->reachBottom_, glyph.bottom);
        }
    }
    return overlay;
}

void Overlay::blit(std::uint32_t* pixels, int stride, unsigned char byte, int x0, int y0, int top,
                   int bottom) const {
    const Glyph& g = glyphs_[byte];
    if (g.first == g.end || y0 + g.bottom <= top || y0 + g.top >= bottom) return;
    const Run* run = runs_.data() + g.first;
    const Run* end = runs_.data() + g.end;
    // The glyph's box decides once for all its runs, which spares the usual glyph the clipping
    // below.
    if (x0 + g.left >= 0 && y0 + g.top >= top && x0 + g.right <= width_ && y0 + g.bottom <= bottom) {
        for (; run != end; ++run)  // wholly inside: no clipping
            std::fill_n(pixels + std::ptrdiff_t(y0 + run->dy) * stride + x0 + run->dx, run->length, kGrey);
        return;
    }
    for (; run != end; ++run) {
        const int y = y0 + run->dy;
        const int from = std::max(x0 + run->dx, 0), to = std::min(x0 + run->dx + run->length, width_);
        if (y >= top && y < bottom && from < to) std::fill_n(pixels + std::ptrdiff_t(y) * stride + from, to - from, kGrey);
    }
}

void Overlay::draw(std::uint32_t* pixels, int stride, const ConsoleModel& console, bool cursor, int top,
                   int bottom) const {
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    for (int row = 0; row < kConsoleRows; ++row) {
        // Neighbouring bands can overlap where glyphs reach past their cells, so a redrawn strip
        // also gets the parts of adjacent rows' glyphs that fall in it.
        const auto [from, to] = band(row);
        if (to <= top || from >= bottom) continue;
        const int y0 = row * pitch_;
        for (int column = 0; column < kConsoleColumns; ++column) {
            const int x0 = column * cellWidth_;
            // The scratch mask starts one cell left of the glyph's own, so a column just past the
            // right edge can still show pixels inside.
            if (x0 - cellWidth_ >= width_) break;  // glyphs reach at most a cell past their own
            blit(pixels, stride, console.cells[row][column], x0, y0, top, bottom);
        }
    }
    if (cursor) blit(pixels, stride, '_', console.column * cellWidth_, console.row * pitch_, top, bottom);
}

std::pair<int, int> Overlay::changedRows(const ConsoleModel& shown, bool shownCursor, const ConsoleModel& now,
                                         bool cursor) const {
    int first = 0, last = 0;
    const auto widenToRow = [&](int r) { widenRows(first, last, band(r).first, band(r).second); };
    for (int r = 0; r < kConsoleRows; ++r)
        if (std::memcmp(now.cells[r], shown.cells[r], kConsoleColumns) != 0) widenToRow(r);
    const bool moved = now.row != shown.row || now.column != shown.column;
    // The old mark is erased by redrawing its row, the new one drawn in its own; a moved mark
    // needs both.
    if (shownCursor && (!cursor || moved)) widenToRow(shown.row);
    if (cursor && (!shownCursor || moved)) widenToRow(now.row);
    return {first, last};
}

}  // namespace drawkit
