#include "pause.h"

#include <chrono>
#include <thread>

namespace drawkit {

void pauseFor(int milliseconds) {
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

}  // namespace drawkit
