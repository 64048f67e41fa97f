// bare_surface: the cost of a bare window-surface update of a W x H window, the yardstick of
// the kit's repaint. Prints one duration in nanoseconds per line.
//     bare_surface WIDTH HEIGHT COUNT
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), count = std::atoi(argv[3]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_surface: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare_surface", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "bare_surface: %s\n", SDL_GetError());
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        std::memset(surface->pixels, i & 0xFF, std::size_t(surface->pitch) * height);
        const auto began = std::chrono::steady_clock::now();
        SDL_UpdateWindowSurface(window);
        const auto took = std::chrono::steady_clock::now() - began;
        std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
        SDL_Delay(10);
    }
    SDL_Quit();
    return 0;
}
