// timer_race.cpp -- the two timers at short periods against the main thread's dispatch.
//
//   timer_race [--seconds N] [--seed N]
//
// SDL's timer thread runs gravity_tick and repeat_tick while this thread takes their events
// out of the queue and hands them to dispatch_event, presses arrows so that a repeat runs
// most of the time and turns while it runs (the repeat code written as repeat_tick reads it),
// and rewrites drop_interval after every lock (as a speed-up does) between a few milliseconds
// and a few dozen, now and then 0, which ends the gravity timer from inside its own tick.
// Built under ThreadSanitizer by tools/run-tests.sh: the run must leave no report. It also
// checks what the events carry: only the three codes, and never a repeat code of 0.
// Whenever a repeat runs (and so an event is sure to come) this thread sleeps in the event
// loop's own wait, which the tick functions end with their wake-up after the push: the
// sanitizer sees that hand-over too. Otherwise it polls, as gravity may have ended itself.
// The run lasts about N seconds of wall clock; nothing about timing is judged.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/input.h"
#include "game/state.h"
#include "support/fixture.h"
#include "sys/event_wait.h"

namespace {

unsigned long long seed = 1;  // what the run started from: the choices below replay from it
double seconds = 3;
uint64_t bits = 1;            // the generator's state, advanced by every choice
int below(int n) {
  bits = bits * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<int>((bits >> 33) % static_cast<uint64_t>(n));
}

long codes[5];  // user events received, by code; [4] for any other code
long presses = 0, turns = 0, games = 0, interval_writes = 0, self_stops = 0, waits = 0;

void press(Uint8 type, SDLKey key) {
  SDL_Event e = key_event(type, key);
  dispatch_event(&e);
}

// The period the next gravity ticks return: short for a falling storm, longer so that a piece
// lives long enough for its repeat to run, now and then 0.
void rewrite_interval() {
  int pick = below(100);
  int32_t v = pick < 3 ? 0 : pick < 55 ? 1 + below(4) : 30 + below(40);
  if (v == 0) self_stops++;
  drop_interval.store(v, std::memory_order_relaxed);
  interval_writes++;
}

[[noreturn]] void fail(const char *what) {
  printf("timer_race: FAILED: %s (seed %llu)\n%s", what, seed, board_text().c_str());
  printf("replay: timer_race --seconds %g --seed %llu\n", seconds, seed);
  fflush(stdout);
  exit(1);
}

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--seconds")) seconds = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--seed")) seed = strtoull(argv[i + 1], nullptr, 10);
    else {
      fprintf(stderr, "usage: timer_race [--seconds N] [--seed N]\n");
      return 2;
    }
  }
  bits = seed;
  ensure_sdl();
  srand(static_cast<unsigned>(seed));
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int idle_polls = 0;
  SDLKey held = SDLK_LEFT;

  while (std::chrono::steady_clock::now() < end) {
    if (!playing) {
      press(SDL_KEYDOWN, SDLK_RETURN);  // new_game: drop_interval 500 and a new gravity timer
      games++;
      rewrite_interval();  // takes effect when the first tick returns it
    }
    if (playing && repeat_timer == nullptr) {
      held = below(2) ? SDLK_LEFT : SDLK_RIGHT;
      press(SDL_KEYDOWN, held);  // starts the repeat unless the piece is at that wall
      presses++;
    }

    SDL_Event event;
    if (repeat_timer != nullptr) {
      wait_for_event();
      waits++;
    }
    if (!SDL_PollEvent(&event)) {
      // With gravity ended by a 0 period and no repeat running nothing else would come.
      if (++idle_polls > 200 && playing) {
        press(SDL_KEYDOWN, SDLK_SPACE);
        idle_polls = 0;
      }
      SDL_Delay(1);
      continue;
    }
    idle_polls = 0;
    if (event.type != SDL_USEREVENT) continue;  // the dummy driver posts nothing else here
    int code = event.user.code;
    codes[code >= 0 && code < 4 ? code : 4]++;
    if (code == 0) fail("a repeat event with code 0 was pushed");
    if (code < 0 || code > 3) fail("a user event with an unknown code was pushed");

    int row = cur_row, before_lines = lines;
    dispatch_event(&event);
    bool locked = playing && cur_row == 0 && (row > 0 || lines != before_lines);
    if (locked) rewrite_interval();
    if (!playing && repeat_timer != nullptr) fail("a repeat timer is left after the game ended");

    // Turn a running repeat the other way, writing the code while repeat_tick may read it.
    if (code != EV_DROP && repeat_timer != nullptr && below(8) == 0) {
      press(SDL_KEYUP, held);
      held = held == SDLK_LEFT ? SDLK_RIGHT : SDLK_LEFT;
      press(SDL_KEYDOWN, held);  // stops on the key-up, starts again after its delay
      turns++;
    } else if (code != EV_DROP && repeat_timer != nullptr && below(2) == 0) {
      SDLKey other = held == SDLK_LEFT ? SDLK_RIGHT : SDLK_LEFT;
      press(SDL_KEYDOWN, other);  // the running repeat takes the new direction
      held = other;
      turns++;
    }
  }
  if (playing) end_fixture_game();
  drain_events();
  printf("timer_race: ok, seed %llu: %.1f s, %ld games, %ld drop and %ld+%ld repeat events, "
         "%ld presses, %ld turns during a repeat, %ld period writes (%ld of them 0), %ld waits\n",
         seed, seconds, games, codes[EV_DROP], codes[EV_REPEAT_LEFT], codes[EV_REPEAT_RIGHT],
         presses, turns, interval_writes, self_stops, waits);
  return 0;
}
