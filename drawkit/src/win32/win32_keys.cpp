/*
 * Masks carry a box's keys past its closing: closes() sets them from a scan of the keyboard, and
 * query() drops each one once it finds the key up.
 */
#include "win32/win32_keys.h"

namespace drawkit {

void KeyMask::closes(Box box) {
    std::array<bool, 256> held{};
    for (int vk = 1; vk < 256; ++vk) held[vk] = (GetAsyncKeyState(vk) & 0x8001) != 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (int vk = 1; vk < 256; ++vk) masked_[vk] = masked_[vk] || held[vk];
    open_ &= ~unsigned(box);
}

std::uint16_t KeyMask::query(int vk) {
    if (vk <= 0 || vk >= 256) return 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::uint16_t state = std::uint16_t(GetAsyncKeyState(vk)) & 0x8001;
    if (open_ && state) masked_[vk] = true;
    if (!masked_[vk]) return state;
    // A finished tap reads 0x0001: the down bit is clear, so the mask goes, yet this query still
    // answers 0.
    if (!(state & 0x8000)) masked_[vk] = false;  // seen up: its next press is the program's
    return 0;
}

}  // namespace drawkit
