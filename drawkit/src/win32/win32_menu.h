// The drawing window's system menu entries: "Show Console" shows and hides the kit's console
// (win32/win32_console.h), "About Library..." tells the kit's name and version in a box whose keys
// are kept from the program (win32/win32_keys.h).
#pragma once

#include <atomic>
#include <string>

#include "win32/win32_keys.h"
#include "win32/win32_console.h"
#include "windows/gdi.h"

namespace drawkit {

class SystemMenu {
  public:
    // Appends the entries to the window's system menu; the About box's keys go to keys.
    void add(HWND window, KeyMask& keys);
    // Makes the console (program thread, before stdout is captured), whose Ctrl+C goes to events;
    // "Show Console" is greyed where the program has none to show.
    void makeConsole(const std::wstring& title, WindowEvents& events);
    KitConsole& console() { return console_; }
    // A WM_SYSCOMMAND: true when it was one of the entries, now handled.
    bool command(WPARAM w);

  private:
    HWND window_ = nullptr;
    KeyMask* keys_ = nullptr;
    KitConsole console_;
    std::atomic<bool> aboutOpen_{false};
};

}  // namespace drawkit
