/*
 * Brings up SDL video by trying one display driver at a time and collecting the reasons for
 * failure, and reads the executable's path from /proc; the hints are set before the subsystem
 * starts, since SDL reads some of them only then.
 */
#include "sdl/sdl_video.h"

#include <SDL.h>
#include <unistd.h>

#include "core/environment.h"

namespace drawkit {

bool startVideo(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM end the process as usual
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_getenv(environment::kVideoDriver)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = std::string("cannot start the video driver: ") + SDL_GetError();
        return false;
    }
    std::string tried;
    for (const char* driver : {"x11", "wayland"}) {
        const char* display = SDL_getenv(driver[0] == 'x' ? environment::kDisplay : environment::kWaylandDisplay);
        if (!display || !*display) continue;
        // Pins SDL to this one driver, so a failure here moves on to the next name instead of
        // SDL's own fallback.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        tried += std::string(tried.empty() ? "" : "; ") + driver + " on " + display + ": " + SDL_GetError();
    }
    // With DISPLAY=:0 failing and no Wayland, tried is "x11 on :0: reason"; it stays empty only
    // when both variables are unset or empty.
    error = tried.empty() ? "no display to open the drawing window on (DISPLAY and WAYLAND_DISPLAY are not set)"
                          : "cannot open the display (" + tried + ")";
    return false;
}

std::string programPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink() adds no terminating NUL, so the length comes from n.
    return n > 0 ? std::string(path, std::size_t(n)) : std::string("drawkit");
}

}  // namespace drawkit
