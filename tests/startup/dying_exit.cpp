// dying_exit.cpp -- preloaded into the game by the start-up tests: SDL's exit handler aborts,
// as it does when glibc cannot load libgcc_s under a tight address-space limit.
#include <cstdlib>

extern "C" void SDL_Quit(void) { abort(); }
