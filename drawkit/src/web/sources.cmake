# The page, a system and a window platform at once. The system: Cairo as on POSIX
# (posix/sources.cmake), with a font shipped in the page, the page's stdout device and its
# timeouts for the sleep.
set(DRAWKIT_WEB_SOURCES web_capture.cpp web_font.cpp web_sleep.cpp)
list(TRANSFORM DRAWKIT_WEB_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(APPEND DRAWKIT_WEB_SOURCES ${DRAWKIT_POSIX_COMMON_SOURCES})
set(DRAWKIT_WEB_DEPS drawkit_web_libraries)
# The window: the page's canvas element, its close question and its keys.
set(DRAWKIT_WEB_WINDOW_SOURCES web_platform.cpp web_dialog.cpp web_keys.cpp)
list(TRANSFORM DRAWKIT_WEB_WINDOW_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(DRAWKIT_WEB_WINDOW_DEPS "")
