// Every environment variable the kit reads, and what it does; the README's table lists the same.
#pragma once

namespace drawkit::environment {

// The size the window shows the canvas at, a factor from 0.1 to 8 (1: the canvas's own size);
// unset, the kit fits the screen.
constexpr char kScale[] = "DRAWKIT_SCALE";
// A file the window thread writes its repaint and pause counters to, four times a second.
constexpr char kStats[] = "DRAWKIT_STATS";
// SDL: a video driver to use instead of X11 or Wayland.
constexpr char kVideoDriver[] = "SDL_VIDEODRIVER";
// SDL: the X display, else the Wayland display, the window opens on.
constexpr char kDisplay[] = "DISPLAY";
constexpr char kWaylandDisplay[] = "WAYLAND_DISPLAY";
// SDL: the factor of a dense screen (a whole number from 1 to 8), in place of Xft.dpi.
constexpr char kDenseScale[] = "GDK_SCALE";

}  // namespace drawkit::environment
