// What F12 saves: the canvas with the console over it, at the canvas's size, as a PNG named for
// the program and the time, in the working folder. A window saves the picture it shows (the
// window thread's, core/picture.h); the headless kit, which shows none, the canvas and console
// as they are.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace drawkit {

struct Kit;

// PROGRAM-YYYYMMDD-HHMMSS.png for the program at programPath (its file name without extension)
// at the local time now; where taken(name) already, PROGRAM-YYYYMMDD-HHMMSS-2.png, -3 and on,
// so that two saves in one second both keep their pictures.
std::string screenshotName(const std::string& programPath, std::time_t now,
                           const std::function<bool(const std::string&)>& taken);

// Writes the canvas with the console over it as they are now (the cursor mark when cursor) to
// path; false with the reason in error. Copies the canvas under its lock, so any thread may call it.
bool saveShown(Kit& kit, bool cursor, const std::string& path, std::string& error);

}  // namespace drawkit
