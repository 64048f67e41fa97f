// The system's sleep on POSIX systems: the C++ library's, which ends within the kernel's timer
// slack of when.
#include <thread>

#include "core/system.h"

namespace drawkit {

void sleepUntil(std::chrono::steady_clock::time_point when) { std::this_thread::sleep_until(when); }

}  // namespace drawkit
