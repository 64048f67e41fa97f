# The window on Linux: SDL, with what it does on X11 beneath SDL, its close dialog, key map and sound.
set(DRAWKIT_SDL_WINDOW_SOURCES sdl_window.cpp sdl_video.cpp sdl_x11.cpp sdl_dialog.cpp sdl_keys.cpp sdl_audio.cpp)
list(TRANSFORM DRAWKIT_SDL_WINDOW_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(DRAWKIT_SDL_WINDOW_DEPS SDL2::SDL2 PkgConfig::X11)
