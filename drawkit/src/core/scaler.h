// Presents a canvas at another size: each window pixel takes the average of the canvas area it
// covers, so a 1-pixel line stays visible when the picture shrinks, and an integer enlargement
// repeats every canvas pixel exactly. Only the rows that changed are scaled again.
#pragma once

#include <cstdint>
#include <vector>

namespace drawkit {

class Scaler {
  public:
    // Rows first .. last-1 (none when first >= last).
    struct Rows {
        int first = 0, last = 0;
    };

    Scaler(int fromWidth, int fromHeight, int toWidth, int toHeight);

    int toWidth() const { return int(columns_.size()); }
    int toHeight() const { return int(rows_.size()); }

    // Writes into `to` the window rows that canvas rows `changed` reach, and also window rows
    // `also`, from the whole canvas `from` (XRGB8888 rows, stride words apart). Returns the
    // window rows written.
    Rows scale(const std::uint32_t* from, int fromStride, Rows changed, Rows also, std::uint32_t* to, int toStride);

  private:
    // One window pixel along an axis: canvas pixels first .. first+count-1, with weights
    // weights_[at .. at+count-1] summing to 256.
    struct Span {
        int first = 0, count = 0, at = 0;
    };
    struct Axis {
        std::vector<Span> spans;
        std::vector<std::uint32_t> weights;
    };
    static Axis axis(int from, int to);
    // The window rows that canvas rows `from` reach.
    Rows reach(Rows from) const;

    Axis columnAxis_, rowAxis_;
    const std::vector<Span>& columns_ = columnAxis_.spans;
    const std::vector<Span>& rows_ = rowAxis_.spans;
    int fromWidth_, fromHeight_;
    bool nearestAcross_ = false;
    int tapsAcross_ = 0;  // canvas pixels in every window pixel across, or 0 where they differ
    template <int kTaps>
    void across(const std::uint64_t* mid, std::uint32_t* out) const;
    // One window row summed down its canvas rows, per canvas column: red and blue in one word,
    // green in another; weights sum to 256, so no channel carries into the next.
    std::vector<std::uint32_t> rb_, g_;
    std::vector<std::uint64_t> mid_;  // that row, rounded, each pixel's channels 16 bits apart
};

}  // namespace drawkit
