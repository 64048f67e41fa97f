// The screen as the Win32 drawing window sees it: its style's frame, the monitor's work area and
// its density.
#pragma once

#include "core/platform.h"
#include "windows/gdi.h"

namespace drawkit {

// The drawing window's style: a title bar with the system menu and a minimise box, a fixed size.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Per-monitor DPI awareness where the system has it, so that the window is drawn in screen
// pixels and never stretched by the system. Before the first window is made.
void becomeDpiAware();
// The frame round a client area of the drawing window's style.
Frame frameOf();
// The work area of the window's monitor, the frame, and the factor its DPI asks for.
Screen screenOf(HWND window);

}  // namespace drawkit
