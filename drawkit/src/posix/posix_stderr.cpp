#include "core/system.h"

#include <cstdio>

namespace drawkit {

// A terminal reads UTF-8 as it is: the bytes go out unchanged.
void writeStderr(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace drawkit
