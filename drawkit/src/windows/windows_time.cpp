// The local time, thread-safe as the C runtime gives it on Windows.
#include "core/system.h"

namespace drawkit {

std::tm localTime(std::time_t when) {
    std::tm local{};
    if (localtime_s(&local, &when) != 0) return std::tm{};  // past the C runtime's range
    return local;
}

}  // namespace drawkit
