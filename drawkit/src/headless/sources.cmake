# No window: the kit for tests and benchmarks, on any system.
set(DRAWKIT_HEADLESS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless.cpp)
