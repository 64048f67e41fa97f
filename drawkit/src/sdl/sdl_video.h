// SDL's video on a real display, and the program's path: the parts of the SDL platform that are
// not one window's.
#pragma once

#include <string>

namespace drawkit {

// Starts SDL's video on a real display (X11, else Wayland, unless SDL_VIDEODRIVER names a
// driver); false with the reason in error. Without a display SDL would fall back to its
// off-screen driver, and the program would run unseen for ever.
bool startVideo(std::string& error);
// The program's full path.
std::string programPath();

}  // namespace drawkit
