# What every system that draws with Cairo shares, the page too: Cairo's canvas, glyphs, close
# dialog picture and font face, stderr as bytes, and the kit's GetAsyncKeyState.
set(DRAWKIT_CAIRO_SOURCES cairo_canvas.cpp cairo_dialog.cpp cairo_font.cpp cairo_glyphs.cpp posix_keys.cpp
  posix_stderr.cpp)
list(TRANSFORM DRAWKIT_CAIRO_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# A POSIX system: the font from fontconfig, stdout through a pipe, the C++ library's sleep.
set(DRAWKIT_POSIX_SOURCES fontconfig_font.cpp posix_capture.cpp posix_sleep.cpp)
list(TRANSFORM DRAWKIT_POSIX_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(APPEND DRAWKIT_POSIX_SOURCES ${DRAWKIT_CAIRO_SOURCES})
set(DRAWKIT_POSIX_DEPS Threads::Threads PkgConfig::CAIRO PkgConfig::FONTCONFIG)
