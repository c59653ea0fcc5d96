// x_display.h -- the X display the window is to go to, on a platform whose SDL draws through X11.
#pragma once

// DISPLAY when it is set and not empty, on a platform whose SDL has an x11 driver; else null.
// Changes nothing. Called by init_sdl.
const char *x_display();
