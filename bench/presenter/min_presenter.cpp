// The least a presenter can do to show an 800 × 600 frame full screen: a borderless window the
// size of the desktop, made for OpenGL so that the renderer need not make it again, one streaming
// ARGB8888 texture, the rows copied in, one linear copy to the letterbox rectangle, vsync. The
// speed script holds the program against it.
//   vqm_min_presenter [SECONDS]   (default 20; 60 frames per second by a timer if vsync does not hold it)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Rect desktop = {0, 0, 800, 600};
    SDL_GetDisplayBounds(0, &desktop);
    SDL_Window* window = SDL_CreateWindow("min presenter", desktop.x, desktop.y, desktop.w, desktop.h,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 800, 600)
                 : nullptr;
    if (!texture) return 1;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const double fit = std::min(outW / 800.0, outH / 600.0);
    const SDL_Rect dest = {(outW - static_cast<int>(800 * fit)) / 2, (outH - static_cast<int>(600 * fit)) / 2,
                           static_cast<int>(800 * fit), static_cast<int>(600 * fit)};

    std::vector<std::uint32_t> frame(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) frame[y * 800 + x] = 0xFF000000u | ((x ^ y) & 0xFF) * 0x010101u;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto due = start;
    bool quit = false;
    while (!quit && Clock::now() - start < std::chrono::duration<double>(seconds)) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < 600; ++y)
                std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, &frame[y * 800], 800 * 4);
            SDL_UnlockTexture(texture);
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_RenderPresent(renderer);
        due += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(due);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
