// The program's keys on Win32: the system's keyboard state, less the keys that belong to one of
// the kit's boxes or menus (the close question, "About Library", the system menu, a move of the
// window). While one is open no key counts for the program; a key that is down when it closes,
// or that went down while it was open, counts again once a query of the program has seen it up,
// so that neither its down bit nor its pressed-since bit reaches the program.
//
// The system keeps one pressed-since bit per key for the whole process (under Wine: a query on
// one thread clears it for the others), so the scan when a box closes also takes the bits the
// box's keys left from the program thread.
#pragma once

#include "windows/gdi.h"  // <windows.h> first
#undef GetAsyncKeyState   // the system's own from here on; drawkit.h routes the name to the kit's

#include <array>
#include <cstdint>
#include <mutex>

namespace drawkit {

class KeyMask {
  public:
    enum Box : unsigned { question = 1, about = 2, menu = 4, move = 8 };

    // Any thread: box has the keyboard from now on.
    void opens(Box box) {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ |= box;
    }

    // The thread that ran box, once it is gone: every key down now or pressed since the last
    // query is the box's. The scan runs unlocked, since a query may hand the window thread its
    // pending input; a query of the program meanwhile still sees the box open and keeps the key.
    void closes(Box box);

    // Program thread: what its GetAsyncKeyState(vk) answers.
    std::uint16_t query(int vk);

  private:
    std::mutex mutex_;
    unsigned open_ = 0;  // the boxes open now
    std::array<bool, 256> masked_{};
};

}  // namespace drawkit
