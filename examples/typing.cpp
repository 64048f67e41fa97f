// Type your name and press Enter: the program greets you with a short chime. Backspace takes
// back the last letter, Escape ends. The letters are the keyboard layout's, Russian ones too.
#include <drawkit/drawkit.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// Writes a chime of two short notes as a WAV file: 16-bit mono samples, 22050 a second.
bool writeChime(const char* path) {
    const int rate = 22050, frames = rate * 3 / 10;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const auto put = [f](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(int(value >> (8 * i) & 0xFF), f);
    };
    std::fputs("RIFF", f);
    put(36 + frames * 2, 4);
    std::fputs("WAVEfmt ", f);
    put(16, 4);
    put(1, 2);         // PCM
    put(1, 2);         // one channel
    put(rate, 4);
    put(rate * 2, 4);  // bytes a second
    put(2, 2);         // bytes a frame
    put(16, 2);        // bits a sample
    std::fputs("data", f);
    put(frames * 2, 4);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate, note = i < frames / 2 ? 660 : 880;
        const double fade = std::exp(-8 * std::fmod(t, 0.15));  // each note dies away
        put(std::uint16_t(std::int16_t(12000 * fade * std::sin(2 * 3.141592653589793 * note * t))), 2);
    }
    return std::fclose(f) == 0;
}

struct State {
    std::string name;   // CP1251, as typed() gives it
    bool greeted = false;
};

void init() {
    drawkit::createWindow(480, 160);
    drawkit::setTextCursor(false);
    if (!writeChime("chime.wav")) std::printf("Cannot write chime.wav: no chime\n");
}

bool update(State& s) {
    for (int c; (c = drawkit::typed()) != 0;) {
        if (c == 27) return false;  // Escape
        if (c == 8) {               // Backspace
            if (!s.name.empty()) s.name.pop_back();
            s.greeted = false;
        } else if (c == 13) {       // Enter
            s.greeted = !s.name.empty();
            if (s.greeted) drawkit::playSound("chime.wav");
        } else if (c >= 32 && s.name.size() < 24) {
            s.name += char(c);
            s.greeted = false;
        }
    }
    return true;
}

void draw(const State& s) {
    drawkit::setFill(0x402010);
    drawkit::clear();
    drawkit::setOutline(0xFFFFFF, 1);
    drawkit::text(20, 20, "What is your name?");
    // The name, with a mark after it that blinks twice a second.
    const bool mark = std::fmod(drawkit::now(), 500) < 250;
    drawkit::setOutline(0x80FFFF, 1);
    drawkit::text(20, 60, (s.name + (mark ? "_" : "")).c_str());
    if (s.greeted) {
        drawkit::setOutline(0x40FF40, 1);
        drawkit::text(20, 110, ("Hello, " + s.name + "!").c_str());
    }
    drawkit::sleep(20);
}

int main() {
    State s;
    init();
    while (update(s)) draw(s);
    return 0;
}
