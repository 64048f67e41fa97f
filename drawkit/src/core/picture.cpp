#include "core/picture.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "core/kit.h"
#include "core/report.h"

namespace drawkit {

void Picture::resize(const Kit& kit, int width, int height) {
    const Canvas& canvas = *kit.handoff.canvas();
    canvasWidth_ = canvas.width();
    canvasHeight_ = canvas.height();
    width_ = width;
    height_ = height;
    std::vector<std::uint32_t>().swap(pixels_);
    scaler_.reset();
    overlay_.reset();
    staging_.clear();
    if (width_ != canvasWidth_ || height_ != canvasHeight_) {
        scaler_ = std::make_unique<Scaler>(canvasWidth_, canvasHeight_, width_, height_);
        staging_.assign(std::size_t(canvasWidth_) * canvasHeight_, 0);
        restage_ = true;
        // Shown at a whole multiple of the canvas (a dense screen's factor), the console is the
        // canvas's own, scaled: its columns keep the margin they have at the canvas's size.
        const int factor = canvasWidth_ > 0 ? width_ / canvasWidth_ : 1;
        const bool whole = factor > 1 && width_ == canvasWidth_ * factor && height_ == canvasHeight_ * factor;
        std::string error;
        overlay_ = Overlay::make(*kit.font, width_, height_, error, whole ? factor : 1);
        if (!overlay_) note(error);
    }
    all_ = true;
    composed_ = false;
}

Handoff::Rows Picture::compose(Kit& kit, bool cursor) {
    const std::size_t size = std::size_t(width_) * height_;
    if (pixels_.size() != size) pixels_.assign(size, 0);
    if (!own_) all_ = true;  // the pixels hold no picture yet, or an older one
    const Handoff::Rows rows = compose(kit, cursor, pixels_.data(), width_);
    own_ = true;
    return rows;
}

Handoff::Rows Picture::compose(Kit& kit, bool cursor, std::uint32_t* pixels, int stride) {
    if (own_ && pixels != pixels_.data()) all_ = true;  // the last picture is in the own pixels
    own_ = false;
    const Overlay& overlay = overlay_ ? *overlay_ : *kit.overlay;
    ConsoleModel console;
    {
        std::lock_guard<std::mutex> lock(kit.consoleMutex);
        console = kit.console;
    }
    // The rows to draw again whatever the canvas did: all of them, or where the console's text or
    // the cursor mark changed.
    Handoff::Rows also;
    if (all_) {
        also = {0, height_};
    } else {
        const auto [first, last] = overlay.changedRows(shownText_, shownCursor_, console, cursor);
        also = {first, last};
    }
    Handoff::Rows rows;
    if (scaler_) {
        // A new scaler starts from a staging copy of nothing: the whole canvas, then.
        const Handoff::Rows copied =
            kit.handoff.copyRows(staging_.data(), canvasWidth_, restage_ ? Handoff::Rows{0, canvasHeight_} : Handoff::Rows{});
        restage_ = false;
        const Scaler::Rows scaled = scaler_->scale(staging_.data(), canvasWidth_, {copied.first, copied.last},
                                                   {also.first, also.last}, pixels, stride);
        rows = {scaled.first, scaled.last};
    } else {
        rows = kit.handoff.copyRows(pixels, stride, also);
    }
    rows.first = std::max(rows.first, 0);
    rows.last = std::min(rows.last, height_);
    overlay.draw(pixels, stride, console, cursor, rows.first, rows.last);
    shownText_ = console;
    shownCursor_ = cursor;
    all_ = false;
    composed_ = true;
    return rows;
}

Pixels Picture::shownAtCanvasSize(const Kit& kit, const Surface& lent, std::vector<std::uint32_t>& copy) const {
    if (!composed_) return {};
    if (scaler_) {
        copy = staging_;
        kit.overlay->draw(copy.data(), canvasWidth_, shownText_, shownCursor_);
        return {copy.data(), canvasWidth_, canvasWidth_, canvasHeight_};
    }
    if (own_) return pixels();
    if (!lent.pixels || lent.fresh) return {};
    return {lent.pixels, lent.stride, width_, height_};
}

}  // namespace drawkit
