// video_driver.h -- SDL brought up on a video driver that shows a window.
#pragma once

// SDL_Init of the timer and the video: SDL_Init's result. When SDL picked by itself a video
// driver that shows no window or only text art (aalib, caca, dummy, off-screen), as it does
// when the display in DISPLAY cannot be opened, that driver is shut down again at once and
// *no_window names it; otherwise *no_window is null. A driver named in SDL_VIDEODRIVER is the
// user's choice and stays. Called by start_up as its first SDL step.
int init_sdl(const char **no_window);
