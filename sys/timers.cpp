// timers.cpp -- the gravity and auto-repeat timer functions, and starting and stopping both.
#include "sys/timers.h"

#include "game/state.h"
#include "sys/event_wait.h"

Uint32 gravity_tick(Uint32, void *) {
  SDL_Event event = drop_event;
  SDL_PushEvent(&event);
  wake_event_wait();
  return static_cast<Uint32>(drop_interval.load(std::memory_order_relaxed));
}

Uint32 repeat_tick(Uint32, void *) {
  // Built field by field: the main thread may be writing the code at this moment.
  SDL_Event event = {};
  event.type = repeat_event.type;
  event.user.code = repeat_code().load(std::memory_order_relaxed);
  SDL_PushEvent(&event);
  wake_event_wait();
  return REPEAT_PERIOD;
}

void start_gravity() {
  gravity_timer = SDL_AddTimer(static_cast<Uint32>(drop_interval.load(std::memory_order_relaxed)),
                               gravity_tick, nullptr);
}

void stop_gravity() { SDL_RemoveTimer(gravity_timer); }

void start_repeat() {
  if (repeat_timer == nullptr) repeat_timer = SDL_AddTimer(REPEAT_DELAY, repeat_tick, nullptr);
}

void stop_repeat() {
  if (repeat_timer != nullptr) {
    SDL_RemoveTimer(repeat_timer);
    repeat_timer = nullptr;
  }
}
