// sdl-floor: the smallest SDL2 window-surface program, the floor Vexilo's
// start-up is compared with: a 640x480 picture scaled 2x into a window
// surface without GL, presented only when something changed; a key or a
// button toggles its colour.
#include <SDL.h>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("floor", 0, 0, 1280, 960, SDL_WINDOW_RESIZABLE);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    Uint32 colours[2] = {0xff0000aa, 0xff00aa00};
    int which = 0;
    SDL_FillRect(src, nullptr, colours[which]);
    for (;;) {
        SDL_Event e;
        int got = SDL_WaitEventTimeout(&e, 100);
        if (got && e.type == SDL_QUIT) break;
        bool dirty = got && e.type == SDL_WINDOWEVENT;
        if (got && (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN)) {
            which ^= 1;
            SDL_FillRect(src, nullptr, colours[which]);
            dirty = true;
        }
        if (dirty) {
            SDL_Surface* s = SDL_GetWindowSurface(w);
            SDL_BlitScaled(src, nullptr, s, nullptr);
            SDL_UpdateWindowSurface(w);
        }
    }
    SDL_Quit();
    return 0;
}
