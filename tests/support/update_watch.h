// update_watch.h -- notes every part of the window the game brings to the display.
//
// An executable linking norvu_update_watch has its own SDL_UpdateRect and SDL_UpdateRects in
// front of SDL's: each notes the rectangles, then passes the call on, so a test can tell which
// screen updates an operation made and in what order.
#pragma once

#include <SDL.h>

#include <vector>

// Every rectangle updated since the last clear_updates, oldest first, as the game passed it:
// a whole-window update is {0, 0, 0, 0}.
const std::vector<SDL_Rect> &screen_updates();
void clear_updates();
