// What the user typed and how far the wheel turned, kept for typed() and wheel(): written by the
// window thread (or the headless kit's script), read by the program thread.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>

namespace drawkit {

// Typed characters in CP1251, first in first out.
class TypedQueue {
  public:
    static constexpr std::size_t kCapacity = 256;
    // Keeps a character (1 to 255); past kCapacity waiting, it is dropped. False when dropped.
    bool push(unsigned char cp1251);
    // The oldest waiting character, or 0 when none waits.
    int pop();
    void clear();

  private:
    std::mutex mutex_;
    std::array<unsigned char, kCapacity> ring_{};
    std::size_t first_ = 0, count_ = 0;
};

// The wheel's turns since the program last asked, in steps (fractions from fine wheels add up).
class WheelTotal {
  public:
    void turn(double steps);
    // The whole steps turned, toward zero; the fraction stays for the next call.
    int take();
    void clear();

  private:
    std::mutex mutex_;
    double steps_ = 0;
};

}  // namespace drawkit
