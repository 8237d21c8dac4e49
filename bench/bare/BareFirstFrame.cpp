// The least a program can do to show a picture: the yardstick of the cold-start benchmark.
//
// It opens a window the way the game's director does (hidden, on SDL's offscreen driver, with
// the same renderer flags), decodes one PNG, draws it once, waits until the frame is drawn, says
// so on stderr and leaves; given a second file name, it first writes the whole frame there as a
// PNG, as the game's headless run does with its last frame. The benchmark times a start of this
// program against a start of the game to its first drawn menu frame, and a whole run to its
// written frame and its end, so both pay for the same process start, dynamic linking and GL
// set-up, and the ratio shows what the game adds.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
// What the benchmark waits for on stderr.
constexpr const char* kDrawnLine = "checkpoint: drawn\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: bare_first_frame PICTURE.png [FRAME.png]\n", stderr);
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Surface* picture = renderer ? IMG_Load(argv[1]) : nullptr;
    SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "bare_first_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect where{0, 0, picture->w, picture->h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_RenderPresent(renderer);
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    std::fputs(kDrawnLine, stderr);
    if (argc == 3) {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        const bool written =
            frame &&
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, frame->pixels, frame->pitch) == 0 &&
            IMG_SavePNG(frame, argv[2]) == 0;
        SDL_FreeSurface(frame);
        if (!written) {
            std::fprintf(stderr, "bare_first_frame: cannot write %s: %s\n", argv[2], SDL_GetError());
            return 1;
        }
    }
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
