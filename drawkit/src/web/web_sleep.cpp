// The system's sleep in the page: control goes back to the browser until when.
#include "core/system.h"
#include "web/web_page.h"

namespace drawkit {

void sleepUntil(std::chrono::steady_clock::time_point when) {
    const auto left = when - std::chrono::steady_clock::now();
    drawkit_page_wait(std::chrono::duration<double, std::milli>(left).count());
}

}  // namespace drawkit
