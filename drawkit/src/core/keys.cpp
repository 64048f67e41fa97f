/*
 * Turns key events into two atomic flags per key, down now and pressed since last asked, which
 * query() combines into one state word. The pointer's position and its over flag change together,
 * so a mutex guards them instead.
 */
#include "core/keys.h"

namespace drawkit {
namespace {

// The generic code of a sided modifier, or 0.
int genericOf(int vk) {
    switch (vk) {
        case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU: case VK_RMENU: return VK_MENU;
        default: return 0;
    }
}

bool valid(int vk) { return vk > 0 && vk < 256; }

}  // namespace

void KeyTable::set(int vk, bool down) {
    // Only a change from up to down counts as a press, so repeated events for a held key add none.
    const bool was = down_[vk].exchange(down);
    if (down && !was) pressed_[vk].store(true);
}

void KeyTable::press(int vk) {
    if (!valid(vk)) return;
    set(vk, true);
    if (const int generic = genericOf(vk)) set(generic, true);
}

void KeyTable::release(int vk) {
    if (!valid(vk)) return;
    set(vk, false);
    if (const int generic = genericOf(vk)) {
        // The right-hand code directly follows the left one, hence left + 1. Releasing one Shift
        // while the other is held keeps VK_SHIFT down.
        const int left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        set(generic, down_[left].load() || down_[left + 1].load());
    }
}

void KeyTable::releaseAll() {
    for (auto& key : down_) key.store(false);
    for (auto& key : pressed_) key.store(false);
}

std::uint16_t KeyTable::query(int vk) {
    if (!valid(vk)) return 0;
    std::uint16_t state = down_[vk].load() ? 0x8000 : 0;
    // Reading clears the flag, so a tap that began and ended between two queries still shows once,
    // as 0x0001.
    if (pressed_[vk].exchange(false)) state |= 0x0001;
    return state;
}

void PointerState::over(int x, int y) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pointer_ = {x, y, true};
}

void PointerState::left() {
    const std::lock_guard<std::mutex> lock(mutex_);
    pointer_.over = false;
}

Pointer PointerState::get() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return pointer_;
}

}  // namespace drawkit
