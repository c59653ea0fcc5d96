// video_driver.h -- SDL brought up on a video driver that shows a window.
#pragma once

// SDL_Init of the timer and the video: SDL_Init's result. A driver named in SDL_VIDEODRIVER is
// the user's choice and stays. Otherwise, with DISPLAY set, SDL is given its x11 driver alone,
// so that an X display that cannot be opened makes SDL_Init fail with SDL's reason and the
// display's name; without DISPLAY, when SDL picked by itself a video driver that shows no
// window or only text art (aalib, caca, dummy, off-screen), that driver is shut down again at
// once and *no_window names it. *no_window is null otherwise. Called by start_up as its first
// SDL step.
int init_sdl(const char **no_window);
