# Windows: GDI (loaded by name, so gdi32 is not linked) draws and finds the font, the C
# runtime's fd 1 is captured, and the system's own delay sleeps.
set(DRAWKIT_WINDOWS_SOURCES gdi_canvas.cpp gdi_entries.cpp gdi_font.cpp gdi_glyphs.cpp text.cpp
  windows_capture.cpp windows_sleep.cpp windows_stderr.cpp windows_time.cpp)
list(TRANSFORM DRAWKIT_WINDOWS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(DRAWKIT_WINDOWS_DEPS Threads::Threads user32 winmm)
