// typist: a page for the page tests that prints what typed() and wheel() give, "typed C" (the
// CP1251 code) and "wheel N", and each change of the letter and digit keys' state, "key VK 1"
// (down) or "key VK 0", every 10 ms; at Enter it plays a short sound it wrote first and prints
// "played 1" or "played 0".
#include <cstdio>

#include "drawkit/drawkit.h"

namespace {

// A tenth of a second of a 16-bit mono tone at 8000 frames a second.
void writeBeep(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    const auto put = [f](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(int(value >> (8 * i) & 0xFF), f);
    };
    const int frames = 800;
    std::fputs("RIFF", f);
    put(36 + frames * 2, 4);
    std::fputs("WAVEfmt ", f);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    std::fputs("data", f);
    put(frames * 2, 4);
    for (int i = 0; i < frames; ++i) put(i % 16 < 8 ? 8000 : 65536 - 8000, 2);
    std::fclose(f);
}

}  // namespace

int main() {
    writeBeep("/tmp/beep.wav");
    drawkit::createWindow(400, 300);
    drawkit::setTextCursor(false);
    bool held['Z' + 1] = {};
    for (;;) {
        for (int c; (c = drawkit::typed()) != 0;) {
            std::printf("typed %d\n", c);
            if (c == 13) std::printf("played %d\n", int(drawkit::playSound("/tmp/beep.wav")));
        }
        if (const int steps = drawkit::wheel()) std::printf("wheel %d\n", steps);
        for (int vk = '0'; vk <= 'Z'; vk = vk == '9' ? 'A' : vk + 1)
            if (const bool down = (GetAsyncKeyState(vk) & 0x8000) != 0; down != held[vk]) {
                held[vk] = down;
                std::printf("key %d %d\n", vk, int(down));
            }
        std::fflush(stdout);
        drawkit::sleep(10);
    }
}
