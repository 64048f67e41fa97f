// The kit's console on Windows: a console window that mirrors what the program prints, 80 x 25
// with code page 1251, hidden until the drawing window's system menu shows it.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "core/platform.h"
#include "windows/gdi.h"

namespace drawkit {

class KitConsole {
  public:
    // Makes the console, or takes the program's own, titled title, and answers the console's
    // Ctrl+C, Ctrl+Break and close (in a shared console through events.exitAsked()). A program
    // that shares its parent's console has none of its own to show.
    void make(const std::wstring& title, WindowEvents& events);
    bool exists() const { return window_.load() != nullptr; }
    // The console was closed: the process leaves it and goes on without one.
    void leave();
    // On the stdout reader thread: the program's text, to a console the kit made.
    void mirror(const char* bytes, std::size_t size);
    // Shows the console, or hides it again; whether it is shown now.
    bool toggle();

  private:
    std::mutex mutex_;  // window_ and out_ go when the console is closed
    std::atomic<HWND> window_{nullptr};
    HANDLE out_ = nullptr;  // where the mirror goes (null: nowhere)
    bool shown_ = false;
};

}  // namespace drawkit
