// x_visual.h -- a window visual the classic SDL 1.2 can draw into, on a screen deeper than that.
#pragma once

// On the classic SDL 1.2 library with DISPLAY set and no visual chosen by the user: when the X
// screen's default visual is deeper than 24 bits (a 30-bit screen), which that library fills
// with nothing but black while the game plays blind, asks SDL for the screen's 24-bit
// TrueColor visual (SDL_VIDEO_X11_VISUALID) where the server offers one. Returns null when the
// game can go on, else the reason it cannot: the screen offers no visual SDL can draw into.
// sdl12-compat draws on such a screen as it is and is left alone. Called by start_up before
// SDL_Init.
const char *choose_x_visual();
