// The key table behind GetAsyncKeyState and the pointer behind pointer(): written by the window
// thread, read by the program.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "drawkit/drawkit.h"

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

// Where the pointer is on the canvas: the last canvas pixel it was over, and whether it is over
// the canvas now.
class PointerState {
  public:
    // The pointer is over canvas pixel (x, y).
    void over(int x, int y);
    // It left the canvas; its position stays the last one over it.
    void left();
    Pointer get() const;

  private:
    mutable std::mutex mutex_;
    Pointer pointer_{0, 0, false};
};

// A program that only polls keys, calling nothing else of the kit, is waiting for a key: after
// kFreePolls such queries in a row, each further one first gives up the core for kPauseMs, so
// that the wait does not take a whole core. The program thread's own.
class KeyPollBackoff {
  public:
    static constexpr int kFreePolls = 100;
    static constexpr int kPauseMs = 4;
    // A key or pointer query: the milliseconds to give up first (0 for none).
    int query() { return ++polls_ > kFreePolls ? kPauseMs : 0; }
    // Any other operation.
    void other() { polls_ = 0; }

  private:
    int polls_ = 0;
};

}  // namespace drawkit
