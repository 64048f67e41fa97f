// The key table behind GetAsyncKeyState: written by the window thread, read by the program.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace drawkit {

class KeyTable {
  public:
    // A physical key went down or up. Sided modifiers (VK_LSHIFT, VK_RCONTROL, ...) also drive
    // their generic code, which is down while either side is.
    void press(int vk);
    void release(int vk);
    // Focus loss: every key is up, and no press made before it is reported after it.
    void releaseAll();
    // 0x8000 while down, plus 0x0001 if it went down since the previous query of this key.
    std::uint16_t query(int vk);

  private:
    void set(int vk, bool down);

    std::array<std::atomic<bool>, 256> down_{};
    std::array<std::atomic<bool>, 256> pressed_{};
};

}  // namespace drawkit
