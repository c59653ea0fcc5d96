/* web_timer.c -- SDL's timers and its event wait in a browser, where there is one thread: the
   wait itself runs the timers that are due, then sleeps until a key comes or the next timer is
   due. Nothing runs while no timer is due and no key comes: no polling, no frame callback. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_events.h"
#include "SDL_mutex.h"
#include "SDL_timer.h"
#include "web.h"

/* SDL's own list of timers and its check of them, compiled here so that the wait can read when
   the next one is due: the same timer rules as SDL's threaded timer on the desktop, the period
   rounded up to TIMER_RESOLUTION and a timer run up to SDL_TIMESLICE early. */
#include "timer/SDL_timer.c"

/* The one lock SDL_timer.c takes. With one thread it is never held by another: a token does. */
struct SDL_mutex {
  int unused;
};
static SDL_mutex the_lock;
SDL_mutex *SDL_CreateMutex(void) { return &the_lock; }
void SDL_DestroyMutex(SDL_mutex *mutex) { (void)mutex; }
int SDL_mutexP(SDL_mutex *mutex) { (void)mutex; return 0; }
int SDL_mutexV(SDL_mutex *mutex) { (void)mutex; return 0; }

static double start_ms;  /* the page's clock when SDL started */

void SDL_StartTicks(void) { start_ms = emscripten_get_now(); }

Uint32 SDL_GetTicks(void) { return (Uint32)(emscripten_get_now() - start_ms); }

void SDL_Delay(Uint32 ms) { emscripten_sleep(ms); }

/* The timers are checked by SDL_WaitEvent below, as a timer thread would check them. */
int SDL_SYS_TimerInit(void) { return SDL_SetTimerThreaded(1); }
void SDL_SYS_TimerQuit(void) {}
int SDL_SYS_StartTimer(void) { SDL_SetError("Internal logic error: threaded timer in use"); return -1; }
void SDL_SYS_StopTimer(void) {}

int web_next_timer_ms(void) {
  Uint32 now = SDL_GetTicks();
  int next = -1;
  SDL_TimerID t;
  for (t = SDL_timers; t; t = t->next) {
    /* SDL_ThreadedTimerCheck runs a timer once more than interval - SDL_TIMESLICE has passed. */
    int wait = (int)(t->interval - SDL_TIMESLICE) + 1 - (int)(now - t->last_alarm);
    if (wait < 0) wait = 0;
    if (next < 0 || wait < next) next = wait;
  }
  return next;
}

/* Sleeps until a key event arrives or ms have passed (ms < 0: until a key). The module's code
   stands still meanwhile (ASYNCIFY), and the page is idle. */
EM_JS(void, web_sleep, (int ms), {
  Asyncify.handleSleep(function(wake_up) {
    var timer = null;
    var done = function() {
      if (timer !== null) clearTimeout(timer);
      Module.norvuWake = null;
      wake_up();
    };
    Module.norvuWake = done;
    if (Module.norvuKeys && Module.norvuKeys.length) done();
    else if (ms >= 0) timer = setTimeout(done, ms);
  });
});

/* In place of SDL's own wait, which looks for an event every 10 ms: that one is built under
   another name (tools/web-libs.sh). */
#undef SDL_WaitEvent
extern DECLSPEC int SDLCALL SDL_WaitEvent(SDL_Event *event);
int SDL_WaitEvent(SDL_Event *event) {
  for (;;) {
    if (SDL_timer_running) SDL_ThreadedTimerCheck();
    SDL_PumpEvents();
    switch (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_ALLEVENTS)) {
      case -1: return 0;
      case 1: return 1;
    }
    web_sleep(SDL_timer_running ? web_next_timer_ms() : -1);
  }
}
