#include "core/scaler.h"

#include <algorithm>
#include <cmath>

namespace drawkit {

Scaler::Axis Scaler::axis(int from, int to) {
    Axis a;
    a.spans.resize(std::size_t(to));
    const double step = double(from) / to;  // canvas pixels per window pixel
    for (int d = 0; d < to; ++d) {
        const double begin = d * step, end = std::min((d + 1) * step, double(from));
        const int first = std::min(int(std::floor(begin)), from - 1);
        const int last = std::max(first + 1, std::min(int(std::ceil(end)), from));
        Span& s = a.spans[std::size_t(d)];
        s.first = first;
        s.at = int(a.weights.size());
        std::uint32_t total = 0, largest = 0;
        std::size_t largestAt = a.weights.size();
        for (int i = first; i < last; ++i) {
            const double overlap = std::min(end, i + 1.0) - std::max(begin, double(i));
            const auto weight = std::uint32_t(std::floor(256 * overlap / (end - begin)));
            if (weight == 0 && i > first) continue;
            a.weights.push_back(weight);
            total += weight;
            if (weight > largest) {
                largest = weight;
                largestAt = a.weights.size() - 1;
            }
        }
        // What rounding down left over goes to the largest share.
        a.weights[largestAt] += 256 - total;
        s.count = int(a.weights.size()) - s.at;
    }
    return a;
}

Scaler::Scaler(int fromWidth, int fromHeight, int toWidth, int toHeight)
    : columnAxis_(axis(fromWidth, toWidth)), rowAxis_(axis(fromHeight, toHeight)), fromWidth_(fromWidth),
      fromHeight_(fromHeight), rb_(std::size_t(fromWidth)), g_(std::size_t(fromWidth)),
      mid_(std::size_t(fromWidth)) {
    nearestAcross_ = std::all_of(columns_.begin(), columns_.end(), [](const Span& s) { return s.count == 1; });
    // Across, every window pixel takes the same number of canvas pixels, the missing ones with
    // weight 0, so that the loop over them has a fixed length; spans near the right edge start
    // further left to stay on the row.
    int taps = 0;
    for (const Span& s : columns_) taps = std::max(taps, s.count);
    if (taps >= 2 && taps <= 4 && taps <= fromWidth) {
        Axis padded;
        for (Span s : columns_) {
            std::vector<std::uint32_t> w(std::size_t(taps), 0);
            const int shift = std::max(0, s.first + taps - fromWidth);
            for (int i = 0; i < s.count; ++i) w[std::size_t(i + shift)] = columnAxis_.weights[std::size_t(s.at + i)];
            s.first -= shift;
            s.count = taps;
            s.at = int(padded.weights.size());
            padded.weights.insert(padded.weights.end(), w.begin(), w.end());
            padded.spans.push_back(s);
        }
        columnAxis_ = std::move(padded);
        tapsAcross_ = taps;
    }
}

// A pixel with its three channels 16 bits apart, so that one multiplication weighs them all:
// weights sum to 256, so no channel carries into the next.
inline std::uint64_t spread(std::uint32_t p) {
    return (std::uint64_t(p & 0xFF0000) << 16) | (std::uint64_t(p & 0xFF00) << 8) | (p & 0xFF);
}

inline std::uint32_t unspread(std::uint64_t p) {
    return std::uint32_t((p >> 16) & 0xFF0000) | std::uint32_t((p >> 8) & 0xFF00) | std::uint32_t(p & 0xFF);
}

template <int kTaps>
void Scaler::across(const std::uint64_t* mid, std::uint32_t* out) const {
    const int width = toWidth();
    const std::uint32_t* weights = columnAxis_.weights.data();
    for (int x = 0; x < width; ++x) {
        const Span& s = columns_[std::size_t(x)];
        const std::uint32_t* w = weights + s.at;
        const std::uint64_t* p = mid + s.first;
        const int taps = kTaps ? kTaps : s.count;  // a fixed count unrolls; the weights past a span's own are 0
        std::uint64_t sum = 0x0000008000800080ull;  // a half, for rounding to nearest
        for (int i = 0; i < taps; ++i) sum += p[i] * w[i];
        out[x] = unspread(sum >> 8);
    }
}

Scaler::Rows Scaler::reach(Rows from) const {
    from.first = std::max(from.first, 0);
    from.last = std::min(from.last, fromHeight_);
    if (from.first >= from.last) return {};
    // Spans run in order, so the window rows that touch a canvas row form one run.
    const auto firstTouching = std::partition_point(rows_.begin(), rows_.end(), [&](const Span& s) {
        return s.first + s.count <= from.first;
    });
    const auto pastLast = std::partition_point(firstTouching, rows_.end(), [&](const Span& s) {
        return s.first < from.last;
    });
    return {int(firstTouching - rows_.begin()), int(pastLast - rows_.begin())};
}

Scaler::Rows Scaler::scale(const std::uint32_t* from, int fromStride, Rows changed, Rows also, std::uint32_t* to,
                           int toStride) {
    Rows rows = reach(changed);
    also.first = std::max(also.first, 0);
    also.last = std::min(also.last, toHeight());
    if (also.first < also.last)
        rows = rows.first < rows.last ? Rows{std::min(rows.first, also.first), std::max(rows.last, also.last)} : also;
    const int width = toWidth(), n = fromWidth_;
    // No row aliases another: lets the compiler work on several columns at once.
    std::uint32_t* __restrict rb = rb_.data();
    std::uint32_t* __restrict g = g_.data();
    std::uint64_t* __restrict mid = mid_.data();
    for (int y = rows.first; y < rows.last; ++y) {
        const Span& down = rows_[std::size_t(y)];
        std::uint32_t* out = to + std::size_t(y) * toStride;
        // A window row made of the same single canvas row as the one above it, as in an
        // enlargement, is a copy of it.
        if (down.count == 1 && y > rows.first && rows_[std::size_t(y) - 1].count == 1 &&
            rows_[std::size_t(y) - 1].first == down.first) {
            std::copy_n(out - toStride, width, out);
            continue;
        }
        // Down the canvas rows, every column at once, rounded to 8 bits a channel.
        const std::uint32_t* row0 = from + std::size_t(down.first) * fromStride;
        if (down.count == 1) {
            if (nearestAcross_) {
                for (int x = 0; x < width; ++x) out[x] = row0[columns_[std::size_t(x)].first];
                continue;
            }
            for (int x = 0; x < n; ++x) mid[x] = spread(row0[x]);
        } else {
            const std::uint32_t* wd = rowAxis_.weights.data() + down.at;
            std::fill_n(rb, n, 0u);
            std::fill_n(g, n, 0u);
            for (int i = 0; i < down.count; ++i) {
                const std::uint32_t* __restrict row = from + std::size_t(down.first + i) * fromStride;
                const std::uint32_t w = wd[i];
                for (int x = 0; x < n; ++x) {
                    rb[x] += (row[x] & 0xFF00FF) * w;
                    g[x] += (row[x] & 0x00FF00) * w;
                }
            }
            for (int x = 0; x < n; ++x)
                mid[x] = spread((((rb[x] + 0x800080) >> 8) & 0xFF00FF) | (((g[x] + 0x8000) >> 8) & 0x00FF00));
        }
        // Then across the same way; where every window column is one canvas column, as in an
        // enlargement, by picking.
        if (nearestAcross_) {
            for (int x = 0; x < width; ++x) out[x] = unspread(mid[columns_[std::size_t(x)].first]);
            continue;
        }
        switch (tapsAcross_) {
            case 2: across<2>(mid, out); break;
            case 3: across<3>(mid, out); break;
            case 4: across<4>(mid, out); break;
            default: across<0>(mid, out); break;
        }
    }
    return rows;
}

}  // namespace drawkit
