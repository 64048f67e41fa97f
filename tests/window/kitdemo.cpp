// kitdemo: a small program on the real kit for the window tests. It prints one line, then moves
// a green mark along the middle row, one step every 20 ms; a mode changes what it prints and how
// it pauses.
//     kitdemo [width height] [mode [n]]
//     count     also prints each frame's number
//     busy      never pauses, and draws a sweeping ellipse instead of the mark
//     flood     prints 100 lines a frame
//     short     pauses 1 ms a frame
//     pause n   pauses n ms a frame
//     return n  prints n numbered lines, then returns 3 from main
//     exit n    prints n numbered lines, then calls exit(4)
//     later n   draws frames as usual; a thread of its own waits for the file that KITDEMO_GO
//               names, then n ms more, prints "leaving" and calls exit(5)
//     compute n draws once, then works outside the kit until n ms after the file that
//               KITDEMO_GO names appears, prints "computed" and returns 6 from main
//     late      before the window opens, makes a static object and an atexit handler that print
//               when the process ends; prints "from main" and returns 0
//     picture   draws a still picture: a dark red box outlined green from (100, 300) to
//               (400, 600), and 1-pixel green lines down column width/2 and along row
//               height*3/4
//     f12       draws a still picture and prints "F12 n" for the program's n-th F12 press
//     marks     each frame draws a 2 x 2 mark, waits 1 ms outside the kit, draws another, waits
//               1 ms more and pauses 20 ms
//     bars      each frame clears the canvas, draws 20 green bars one after another, a pixel
//               further right than the frame before, and pauses 16 ms: a whole frame shows 20
//     columns   prints a line of 80 '|', one in every console column, and pauses
//     sleep0    each frame draws a 10 x 10 mark a pixel further on and pauses 0 ms
//     nosleep   the same drawing, never pausing
//     uncentred opens the window with centred false, then as with no mode
//     mouse     every 10 ms asks for the pointer and the three mouse buttons, and prints each
//               change: "pointer X Y over|off", "down VK" / "up VK", and "press VK" for every
//               query that says the button went down since the one before
//     lone      rounds of a rest of 50 ms (in the kit's pause in even rounds, outside the kit in
//               odd ones), then one change, a 20 x 20 box at (100, 100) in the round's colour
//               rgb(round % 256, 100 + round / 256, 200), then 50 ms outside the kit; after each
//               change, appends "round steady-clock-ns" to the file KITDEMO_TIMES names, the
//               time taken just after the change was made
//     typing    every 10 ms prints "typed C" for each character typed() gives (its CP1251 code)
//               and "wheel N" for each wheel() that is not 0
//     posted    (Windows) as typing, while a thread of its own posts the drawing window WM_CHAR
//               for "a", Ж, α, an emoji's two halves, Enter, Backspace, Tab, Escape, Ctrl+A's
//               0x01 and "7", then WM_MOUSEWHEEL of +2 steps, and 300 ms later -1 and -3
//     sound f   prints "played 1" or "played 0" for playSound(f), then draws as usual
//     clock     prints "clock A B S": now() before and after sleep(100), and the milliseconds
//               the process's own steady clock counted around them, then draws as usual
#include <cctype>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawkit/drawkit.h"

namespace {

void printLines(int n) {
    for (int i = 0; i < n; ++i) std::printf("line %d\n", i);
}

// Prints when the process ends, after main and the atexit handlers registered after it.
struct Late {
    ~Late() { std::printf("from destructor\n"); }
};

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    int width = 800, height = 600;
    if (argc > 2 && std::isdigit(static_cast<unsigned char>(argv[1][0]))) {
        width = std::atoi(argv[1]);
        height = std::atoi(argv[2]);
        next = 3;
    }
    const char* mode = next < argc ? argv[next] : "";
    const int n = next + 1 < argc ? std::atoi(argv[next + 1]) : 0;
    const bool late = std::strcmp(mode, "late") == 0;
    if (late) {
        static Late last;
        std::atexit([] { std::printf("from atexit\n"); });
    }
    drawkit::createWindow(width, height, std::strcmp(mode, "uncentred") != 0);
    std::printf("drawkit demo \xCF\xF0\xE8\xE2\xE5\xF2\n");  // "Привет" in CP1251
    if (late) {
        std::printf("from main\n");
        return 0;
    }
    if (std::strcmp(mode, "return") == 0) {
        printLines(n);
        return 3;
    }
    if (std::strcmp(mode, "exit") == 0) {
        printLines(n);
        std::exit(4);
    }
    if (std::strcmp(mode, "later") == 0 || std::strcmp(mode, "compute") == 0) {
        // The start signal: a file the test makes. Checked every 5 ms, outside the kit.
        const auto go = [n] {
            const char* path = std::getenv("KITDEMO_GO");
            for (;;) {
                if (std::FILE* f = path ? std::fopen(path, "rb") : nullptr) {
                    std::fclose(f);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(n));
        };
        if (mode[0] == 'c') {
            drawkit::rectangle(10, 10, 20, 20);
            go();
            std::printf("computed\n");
            return 6;
        }
        std::thread([go] {
            go();
            std::printf("leaving\n");
            std::exit(5);
        }).detach();
    }
    if (std::strcmp(mode, "picture") == 0) {
        drawkit::setTextCursor(false);
        drawkit::setOutline(0x008000, 1);
        drawkit::setFill(0x000080);
        drawkit::rectangle(100, 300, 400, 600);
        drawkit::rectangle(width / 2, 0, width / 2 + 1, height);
        drawkit::rectangle(0, height * 3 / 4, width, height * 3 / 4 + 1);
        for (;;) drawkit::sleep(50);
    }
    if (std::strcmp(mode, "f12") == 0) {
        // An asymmetric picture under the console's text; each F12 press the program sees is
        // printed, "F12" and its count. No cursor mark, whose blink a saved picture may catch.
        drawkit::setTextCursor(false);
        drawkit::setOutline(0x00FF00, 3);
        drawkit::setFill(0xFF0000);
        drawkit::rectangle(30, 40, 250, 90);
        drawkit::setFill(0x0000FF);
        drawkit::ellipse(width - 120, height - 70, width - 10, height - 10);
        for (int presses = 0;;) {
            if (GetAsyncKeyState(VK_F12) & 0x0001) std::printf("F12 %d\n", ++presses);
            std::fflush(stdout);
            drawkit::sleep(10);
        }
    }
    if (std::strcmp(mode, "marks") == 0) {
        drawkit::setTextCursor(false);
        for (int frame = 0;; ++frame) {
            const int y = (frame * 3) % (height - 2);
            drawkit::rectangle(0, y, 2, y + 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drawkit::rectangle(3, y, 5, y + 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drawkit::sleep(20);
        }
    }
    if (std::strcmp(mode, "bars") == 0) {
        for (int frame = 0;; ++frame) {
            drawkit::setFill(0);
            drawkit::clear();
            drawkit::setOutline(0x008000, 1);
            drawkit::setFill(0x008000);
            for (int bar = 0; bar < 20; ++bar) {
                const int x = 10 + bar * (width - 40) / 20 + frame % 10;
                drawkit::rectangle(x, height / 4, x + 8, height * 3 / 4);
            }
            drawkit::sleep(16);
        }
    }
    if (std::strcmp(mode, "columns") == 0) {
        std::printf("%s\n", std::string(80, '|').c_str());
        for (;;) drawkit::sleep(50);
    }
    if (std::strcmp(mode, "sleep0") == 0 || std::strcmp(mode, "nosleep") == 0) {
        const bool pauses = mode[0] == 's';
        drawkit::setTextCursor(false);
        drawkit::setFill(0x008000);
        for (int frame = 0;; ++frame) {
            const int x = frame % (width - 10);
            drawkit::rectangle(x, 100, x + 10, 110);
            if (pauses) drawkit::sleep(0);
        }
    }
#ifdef _WIN32
    if (std::strcmp(mode, "posted") == 0) {
        std::thread([] {
            HWND window = nullptr;
            while (!window) {
                window = FindWindowW(L"drawkit", nullptr);
                Sleep(10);
            }
            for (const WPARAM c : {WPARAM('a'), WPARAM(0x0416), WPARAM(0x03B1), WPARAM(0xD83D), WPARAM(0xDE00),
                                   WPARAM(13), WPARAM(8), WPARAM(9), WPARAM(27), WPARAM(1), WPARAM('7')})
                PostMessageW(window, WM_CHAR, c, 1);
            PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0);
            Sleep(300);
            PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
            PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-3 * WHEEL_DELTA)), 0);
        }).detach();
        mode = "typing";
    }
#endif
    if (std::strcmp(mode, "typing") == 0) {
        drawkit::setTextCursor(false);
        for (;;) {
            for (int c; (c = drawkit::typed()) != 0;) std::printf("typed %d\n", c);
            if (const int steps = drawkit::wheel()) std::printf("wheel %d\n", steps);
            std::fflush(stdout);
            drawkit::sleep(10);
        }
    }
    if (std::strcmp(mode, "sound") == 0) {
        std::printf("played %d\n", int(drawkit::playSound(next + 1 < argc ? argv[next + 1] : nullptr)));
        std::fflush(stdout);
    }
    if (std::strcmp(mode, "clock") == 0) {
        const auto began = std::chrono::steady_clock::now();
        const double before = drawkit::now();
        drawkit::sleep(100);
        const double after = drawkit::now();
        const double steady =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        std::printf("clock %.3f %.3f %.3f\n", before, after, steady);
        std::fflush(stdout);
    }
    if (std::strcmp(mode, "mouse") == 0) {
        drawkit::setTextCursor(false);
        drawkit::Pointer shown{-1, -1, false};
        bool down[3] = {};
        for (;;) {
            const drawkit::Pointer p = drawkit::pointer();
            if (p.x != shown.x || p.y != shown.y || p.over != shown.over)
                std::printf("pointer %d %d %s\n", p.x, p.y, p.over ? "over" : "off");
            shown = p;
            const int buttons[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
            for (int i = 0; i < 3; ++i) {
                const short state = GetAsyncKeyState(buttons[i]);
                if (state & 0x0001) std::printf("press %d\n", buttons[i]);
                if (bool(state & 0x8000) != down[i]) std::printf("%s %d\n", down[i] ? "up" : "down", buttons[i]);
                down[i] = state & 0x8000;
            }
            std::fflush(stdout);
            drawkit::sleep(10);
        }
    }
    if (std::strcmp(mode, "lone") == 0) {
        drawkit::setTextCursor(false);  // nothing but the change to repaint for
        const char* path = std::getenv("KITDEMO_TIMES");
        std::FILE* times = path ? std::fopen(path, "w") : nullptr;
        if (!times) return 7;
        for (int round = 0;; ++round) {
            if (round % 2 == 0)
                drawkit::sleep(50);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            drawkit::setFill(drawkit::rgb(round % 256, 100 + round / 256, 200));
            drawkit::rectangle(100, 100, 120, 120);
            const auto made = std::chrono::steady_clock::now().time_since_epoch();
            std::fprintf(times, "%d %lld\n", round,
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(made).count()));
            std::fflush(times);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    const int pause = std::strcmp(mode, "busy") == 0    ? 0
                      : std::strcmp(mode, "short") == 0 ? 1
                      : std::strcmp(mode, "pause") == 0 ? n
                                                        : 20;
    drawkit::setOutline(0x008000, 1);
    if (pause == 0) {
        drawkit::setTextCursor(false);  // nothing else to repaint for
        drawkit::setFill(0);
        for (int frame = 0;; ++frame) {
            const double x = frame % (width - 100) + (frame / (width - 100)) % 7;
            drawkit::ellipse(x, 100, x + 100, 200);
        }
    }
    for (int frame = 0;; ++frame) {
        const int x = (frame * 2) % (width - 10), y = height / 2;
        drawkit::setFill(0);
        drawkit::clear();
        drawkit::setFill(0x008000);
        drawkit::rectangle(x, y, x + 10, y + 10);
        if (std::strcmp(mode, "count") == 0) std::printf("frame %d\n", frame);
        if (std::strcmp(mode, "flood") == 0) printLines(100);
        if (pause) drawkit::sleep(pause);
    }
}
