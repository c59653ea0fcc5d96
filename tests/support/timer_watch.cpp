// timer_watch.cpp -- SDL_AddTimer and SDL_RemoveTimer, noted on their way to SDL's own.
#include "support/timer_watch.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>

// Only the main thread starts and removes timers (the game's rule), so no lock here.
static std::map<SDL_TimerID, int> live;  // id -> times started and not removed
static std::vector<timer_start> starts;
static size_t refused = 0;
static size_t stray = 0;

using add_fn = SDL_TimerID (*)(Uint32, SDL_NewTimerCallback, void *);
using remove_fn = SDL_bool (*)(SDL_TimerID);

template <class F> static F real(const char *name) {
  static_assert(sizeof(F) == sizeof(void *));
  void *p = dlsym(RTLD_NEXT, name);
  if (p == nullptr) {
    fprintf(stderr, "timer_watch: cannot find SDL's %s: %s\n", name, dlerror());
    abort();
  }
  return reinterpret_cast<F>(p);
}

extern "C" SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void *param) {
  static add_fn add = real<add_fn>("SDL_AddTimer");
  SDL_TimerID id = add(interval, callback, param);
  starts.push_back({interval, callback, param, id});
  if (id != nullptr) live[id]++;
  return id;
}

extern "C" SDL_bool SDL_RemoveTimer(SDL_TimerID id) {
  static remove_fn remove = real<remove_fn>("SDL_RemoveTimer");
  auto it = live.find(id);
  if (it == live.end()) {
    stray++;
    return remove(id);
  }
  // A timer that ended itself by returning 0 is gone from SDL's list: refusing it is right.
  SDL_bool done = remove(id);
  if (!done) refused++;
  if (--it->second == 0) live.erase(it);
  return done;
}

int timer_live(SDL_TimerID id) { return id != nullptr && live.count(id) != 0; }

size_t live_timer_count() {
  size_t n = 0;
  for (auto &entry : live) n += static_cast<size_t>(entry.second);
  return n;
}

size_t timer_starts() { return starts.size(); }
const std::vector<timer_start> &timer_start_log() { return starts; }
size_t refused_removals() { return refused; }
size_t stray_removals() { return stray; }
