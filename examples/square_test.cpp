// The square example without a window: it runs on the virtual clock until Escape is held, from
// 200 ms on, and its message and its last frame are checked.
#include <drawkit/headless.h>
#include <drawkit/version.h>

#include <cstdio>
#include <string>

int program_main();  // square.cpp's main, renamed by drawkit_add_headless_test

int main() {
    using namespace drawkit;
    headless::Config config;
    // What each GetAsyncKeyState query returns: 0x8000 while the key is down. The program only
    // tests that bit; a program that counts presses reads 0x0001 too, which the script sets only
    // on the first query after each press (a script that always sets it presses at every query).
    config.keys = [](int vk) -> std::uint16_t { return vk == VK_ESCAPE && headless::now() >= 200 ? 0x8000 : 0; };
    config.maxMilliseconds = 10000;  // a program that never ends fails here instead of hanging
    const headless::Result result = headless::run(program_main, config);

    int green = 0;
    for (int y = 0; y < headless::height(); ++y)
        for (int x = 0; x < headless::width(); ++x) green += headless::pixel(x, y) == rgb(0, 255, 0);
    const std::string hello = std::string("Hello from drawkit ") + DRAWKIT_VERSION + "\n";
    const bool ok = result.out == hello && !result.stopped && result.time == 200 && headless::width() == 400 &&
                    headless::height() == 300 && green == 40 * 40;
    std::printf("hello=%d stopped=%d time=%lld size=%dx%d green=%d: %s\n", int(result.out == hello),
                int(result.stopped), static_cast<long long>(result.time), headless::width(), headless::height(),
                green, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
