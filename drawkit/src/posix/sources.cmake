# What every POSIX system shares with the page: Cairo's canvas, glyphs, close dialog picture and
# font face, stderr as bytes, the local time, and the kit's GetAsyncKeyState.
set(DRAWKIT_POSIX_COMMON_SOURCES cairo_canvas.cpp cairo_dialog.cpp cairo_font.cpp cairo_glyphs.cpp posix_keys.cpp
  posix_stderr.cpp posix_time.cpp)
list(TRANSFORM DRAWKIT_POSIX_COMMON_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# A POSIX system: the font from fontconfig, stdout through a pipe, the C++ library's sleep.
set(DRAWKIT_POSIX_SOURCES fontconfig_font.cpp posix_capture.cpp posix_sleep.cpp)
list(TRANSFORM DRAWKIT_POSIX_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(APPEND DRAWKIT_POSIX_SOURCES ${DRAWKIT_POSIX_COMMON_SOURCES})
set(DRAWKIT_POSIX_DEPS Threads::Threads PkgConfig::CAIRO PkgConfig::FONTCONFIG)
