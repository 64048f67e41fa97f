// What the drawing window shows: the canvas at the window's size with the console drawn over it.
// It keeps what the last repaint showed, its pixels included (the window's back buffer, which a
// platform presents rows of, unless the window lends its own), so that a repaint redraws only the
// rows where the canvas, the console's text or the cursor mark changed, and so that a saved
// picture holds what the window shows. The window thread (core/window_thread.h) composes its
// picture with this class, alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/console.h"
#include "core/handoff.h"
#include "core/overlay.h"
#include "core/platform.h"
#include "core/scaler.h"

namespace drawkit {

struct Kit;

class Picture {
  public:
    // Shows the kit's canvas at width x height. Where that is another size, the canvas is scaled
    // and the console drawn at the shown size, so that its text stays sharp (with the kit's own
    // overlay, at the canvas size, if the font cannot be had at this one). The next compose()
    // draws every row; its own pixels are none until then.
    void resize(const Kit& kit, int width, int height);
    // The window no longer holds what was shown: the next compose() draws every row.
    void invalidate() { all_ = true; }

    int width() const { return width_; }
    int height() const { return height_; }
    bool cursorShown() const { return shownCursor_; }
    // Whether the next compose() draws every row: the window no longer holds the last picture.
    bool invalid() const { return all_; }
    // Whether a repaint is due whatever the canvas and console did: every row is to be drawn, or
    // the cursor mark is to come or go.
    bool stale(bool cursor) const { return all_ || cursor != shownCursor_; }

    // Draws what changed since the last compose() into pixels, rows of width() pixels stride
    // words apart that hold the last picture, and returns the rows drawn (none: first >= last).
    Handoff::Rows compose(Kit& kit, bool cursor, std::uint32_t* pixels, int stride);
    // The same into the picture's own pixels, made at the first such compose() after resize();
    // the other compose() draws all rows once after this, and this once after the other.
    Handoff::Rows compose(Kit& kit, bool cursor);
    // The picture's own pixels, every row of width() x height(), as the last compose() into them
    // left them; none before the first.
    Pixels pixels() const { return {pixels_.empty() ? nullptr : pixels_.data(), width_, width_, height_}; }

    // Whether shownAtCanvasSize() reads the pixels lent again: the last compose() drew in them,
    // at the canvas's size.
    bool readsLent() const { return composed_ && !own_ && !scaler_; }
    // The last compose()'s picture at the canvas's size, as a saved file holds it: where it is
    // shown at that size, its pixels (lent: the window's pixels as lent again, where they still
    // hold it); else the canvas as that compose() copied it, with the console's text and cursor
    // mark it drew there over it (the kit's overlay, at the canvas's size), in copy. Null data
    // where it holds none: no compose() since resize(), or lent pixels that are fresh.
    Pixels shownAtCanvasSize(const Kit& kit, const Surface& lent, std::vector<std::uint32_t>& copy) const;

  private:
    int canvasWidth_ = 0, canvasHeight_ = 0;
    int width_ = 0, height_ = 0;
    bool all_ = true;
    bool shownCursor_ = false;
    ConsoleModel shownText_;
    std::vector<std::uint32_t> pixels_;
    bool own_ = false;       // the last compose() drew in pixels_
    bool composed_ = false;  // a compose() since resize()
    // Where the sizes differ: the canvas as copied so far, how it is scaled, and the console's
    // overlay at the shown size.
    std::vector<std::uint32_t> staging_;
    bool restage_ = false;  // the staging copy holds nothing yet
    std::unique_ptr<Scaler> scaler_;
    std::unique_ptr<Overlay> overlay_;
};

}  // namespace drawkit
