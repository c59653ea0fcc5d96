// video_driver.h -- SDL brought up on a video driver that shows a window.
#pragma once

// SDL_Init of the timer and the video, its result; a windowless driver SDL picked by itself (as
// when DISPLAY cannot be opened) is shut down again and named in *no_window, else null.
// A driver named in SDL_VIDEODRIVER stays. Called by start_up as its first SDL step.
int init_sdl(const char **no_window);
