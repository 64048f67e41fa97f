// The program thread's pause, on the steady clock.
#pragma once

namespace drawkit {

void pauseFor(int milliseconds);

}  // namespace drawkit
