// The local time, thread-safe as POSIX gives it.
#include "core/system.h"

namespace drawkit {

std::tm localTime(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return std::tm{};  // past the C library's range
    return local;
}

}  // namespace drawkit
