// What a system gives the kit besides its window (the window is core/platform.h): the calls the
// core makes of the system it runs on, defined at link time by that system's folder, so that the
// core itself never asks which system it is on.
//
// What a new platform writes
//   One folder, src/NAME/, whose sources.cmake lists its sources (drawkit/CMakeLists.txt picks
//   the folder), and in it:
//   The system's calls, unless it shares another folder's (the page draws with posix/'s Cairo):
//     Font::find and FontFace        the kit's monospace font           core/font.h
//     makeCanvas                     the canvas                          core/canvas.h
//     GlyphRenderer::make            the console's glyph masks           core/glyphs.h
//     StdoutCapture                  stdout into the console, echoed     core/capture.h
//     sleepUntil, writeStderr,       the pause's sleep, stderr, the      below
//     localTime                      local time of a saved picture's name
//     GetAsyncKeyState               where the system has none, the kit's, calling
//                                    drawkit_GetAsyncKeyState (below)
//     dialog::metricsOf and          the kit's own dialog's font and     core/dialog.h
//     dialog::Image::create          picture, where a window shows it
//                                    (the SDL window and the page)
//   The window: a Platform and makePlatform() (core/platform.h), unless the folder is only a
//   system's (posix/, windows/); where the system has no box for the close question, the window
//   of the kit's own dialog too (DialogWindow, core/dialog_window.h).
// Today: posix/ (Cairo, fontconfig, POSIX) with the window platforms sdl/ and null/ (no display,
// for the core's tests) and the headless kit; windows/ (GDI, the C runtime) with win32/ and the
// headless kit; web/ (the page: Cairo, FreeType, the page's stdout) both system and window.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace drawkit {

// The system's sleep until about when; the pause (core/pause.h) sleeps with it.
void sleepUntil(std::chrono::steady_clock::time_point when);

// utf8 to stderr: as UTF-16 text when stderr is a Windows console, as the bytes otherwise.
void writeStderr(const std::string& utf8);

// The local time of a moment, from any thread.
std::tm localTime(std::time_t when);

}  // namespace drawkit

// The kit's answer to the program's key query, whatever the system calls it: drawkit.h names it
// GetAsyncKeyState, and where the system has one of its own the name stands for this.
extern "C" short drawkit_GetAsyncKeyState(int vk);
