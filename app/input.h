// input.h -- the input dispatch: key events and timer events become game operations.
#pragma once

#include <SDL.h>

// Acts on one key-down (any key but q), key-up or user event, as the key table and the
// auto-repeat rules say; keys are told apart by their symbol alone. Called by the event loop.
void dispatch_event(const SDL_Event *event);
