# No display: the window platform the core's own tests run the window loop on.
set(DRAWKIT_NULL_WINDOW_SOURCES ${CMAKE_CURRENT_LIST_DIR}/null_platform.cpp)
