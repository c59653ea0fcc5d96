// video_driver.h -- SDL brought up on a video driver that shows a window.
#pragma once

// SDL_Init of the timer and the video, its result. A driver named in SDL_VIDEODRIVER stays;
// with DISPLAY set SDL gets its x11 driver alone, so that a display it cannot open fails with
// SDL's reason; otherwise a windowless driver SDL picked by itself is shut down again and named
// in *no_window, else null. Called by start_up as its first SDL step.
int init_sdl(const char **no_window);
