# The window on Windows: Win32, with its keys, the system menu, the screen, sound and the kit's console.
set(DRAWKIT_WIN32_WINDOW_SOURCES win32_window.cpp win32_console.cpp win32_keys.cpp win32_menu.cpp win32_screen.cpp
  win32_sound.cpp)
list(TRANSFORM DRAWKIT_WIN32_WINDOW_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(DRAWKIT_WIN32_WINDOW_DEPS "")
