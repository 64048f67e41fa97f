/*
 * Holds input until the program asks for it, each class under its own mutex: characters wait in a
 * ring that refuses new ones when full, and wheel steps gather in one total.
 */
#include "core/input.h"

#include <cmath>

namespace drawkit {

bool TypedQueue::push(unsigned char cp1251) {
    // Zero is refused because pop() returns it for an empty queue.
    if (cp1251 == 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == kCapacity) return false;
    // With first_ 250 and count_ 10, the slot is 260 % 256 = 4.
    ring_[(first_ + count_++) % kCapacity] = cp1251;
    return true;
}

int TypedQueue::pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return 0;
    const int c = ring_[first_];
    first_ = (first_ + 1) % kCapacity;
    --count_;
    return c;
}

void TypedQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    first_ = count_ = 0;
}

void WheelTotal::turn(double steps) {
    // A NaN would slip through fmin and fmax as a total of kMost.
    if (!std::isfinite(steps)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Far past what a hand turns between two calls; keeps the total inside int's range.
    constexpr double kMost = 1 << 30;
    steps_ = std::fmax(-kMost, std::fmin(kMost, steps_ + steps));
}

int WheelTotal::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A total of -2.75 returns -2 and keeps -0.75.
    const double whole = std::trunc(steps_);
    steps_ -= whole;
    return int(whole);
}

void WheelTotal::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_ = 0;
}

}  // namespace drawkit
