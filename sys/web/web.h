/* web.h -- the browser back-end of SDL 1.2: what its three files share. */
#ifndef NORVU_WEB_H
#define NORVU_WEB_H

#include "SDL_stdinc.h"

/* Milliseconds until the next SDL timer is due, or -1 when none runs. Changes nothing.
   Called by SDL_WaitEvent (web_timer.c). */
int web_next_timer_ms(void);

/* Hands the browser's key events gathered since the last call to SDL's keyboard: one SDL
   key-down or key-up each, key-ups of every held key when the page lost the focus. Called as
   the video driver's PumpEvents. */
void web_pump_keys(void);

/* Starts listening to the page's key and focus events; from then on a key wakes the wait.
   Called once, by the video driver's VideoInit. */
void web_listen_keys(void);

#endif
