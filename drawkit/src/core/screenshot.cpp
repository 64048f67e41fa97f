/*
 * Builds a file name from the program and local time, and writes a PNG from private copies of
 * canvas and console, so drawing and encoding happen outside consoleMutex.
 */
#include "core/screenshot.h"

#include <mutex>
#include <vector>

#include "core/kit.h"
#include "core/system.h"

namespace drawkit {

std::string screenshotName(const std::string& programPath, std::time_t now,
                           const std::function<bool(const std::string&)>& taken) {
    // With no separator, npos + 1 wraps to 0 and the whole path is kept.
    std::string program = programPath.substr(programPath.find_last_of("/\\") + 1);
    const std::size_t dot = program.rfind('.');
    // A leading dot is part of the name: ".tool" stays whole, "a.b.exe" becomes "a.b".
    if (dot != std::string::npos && dot > 0) program.erase(dot);
    if (program.empty()) program = "drawkit";
    const std::tm local = localTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    const std::string base = program + stamp;
    std::string name = base + ".png";
    // The count ends at -999, which is returned even if taken.
    for (int n = 2; taken(name) && n < 1000; ++n) name = base + "-" + std::to_string(n) + ".png";
    return name;
}

bool saveShown(Kit& kit, bool cursor, const std::string& path, std::string& error) {
    std::vector<std::uint32_t> copy;
    int width = 0, height = 0;
    if (!kit.handoff.copyAll(copy, width, height)) {
        error = "no canvas to save";
        return false;
    }
    ConsoleModel console;
    {
        std::lock_guard<std::mutex> lock(kit.consoleMutex);
        console = kit.console;
    }
    kit.overlay->draw(copy.data(), width, console, cursor);
    return writePng(path.c_str(), copy.data(), width, height, width, error);
}

}  // namespace drawkit
