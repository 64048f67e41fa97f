// A fuzz input read as a stream of values. Past its end every read gives zeros, so any input
// decodes to something. Numbers come either from a table of the values that break arithmetic
// (NaN, infinities, the ends of int and double, the kit's own limits) or straight from the bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace fuzz {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    template <typename T>
    T raw() {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), left());
        if (n) std::memcpy(bytes, data_ + at_, n);
        at_ += n;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A coordinate or size: a value of the table, a whole number, a number with a fraction, or
    // any double at all.
    double number() {
        static const double kTable[] = {
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), 1e308, -1e308, std::numeric_limits<double>::max(),
            std::numeric_limits<double>::lowest(), std::numeric_limits<double>::denorm_min(), -0.0, 0.0, 0.5,
            -0.5, 2147483647.0, -2147483648.0, 2147483648.0, 4294967296.0, 1073741824.0, -1073741825.0,
            4194304.0, 4194305.0, -4194305.0, 65536.0, 65537.0, 1e9, -1e9, 16384.0, 16385.0};
        const std::uint8_t tag = byte();
        switch (tag % 4) {
        case 0:
            return kTable[byte() % (sizeof kTable / sizeof kTable[0])];
        case 1:
            return raw<std::int16_t>();
        case 2:
            return raw<std::int16_t>() + (tag >> 2) / 64.0;
        default:
            return raw<double>();
        }
    }

    // A count, width or code: a value of the table or any int.
    int integer() {
        static const int kTable[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0, 1, 2,
                                     3, 65536, 65537, 1 << 22, -(1 << 22) - 1, 255, 256};
        if (byte() % 2) return kTable[byte() % (sizeof kTable / sizeof kTable[0])];
        return raw<std::int32_t>();
    }

    // Up to max bytes, their count first.
    std::string text(std::size_t max) {
        std::size_t n = raw<std::uint16_t>() % (max + 1);
        n = std::min(n, left());
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }

    // Every byte not read yet.
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_ + at_), left());
        at_ = size_;
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Ends the run with a message when a property of the kit does not hold: libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz
