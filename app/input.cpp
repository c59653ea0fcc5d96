// input.cpp -- the input dispatch: key events and timer events become game operations.
#include "app/input.h"

#include "game/drop.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "game/state.h"
#include "sys/timers.h"

static void move(int dir) {
  if (dir < 0) move_left();
  else move_right();
}

// A held arrow repeats only while there is room towards its wall after the move.
static void arrow_pressed(int dir, int code) {
  move(dir);
  if (room_to_wall(dir) > 0) {
    repeat_code().store(code, std::memory_order_relaxed);
    start_repeat();
  }
}

// A repeat ends when the piece arrives exactly at its wall; a blocked step does not end it.
static void repeat_step(int dir) {
  move(dir);
  if (room_to_wall(dir) == 0) stop_repeat();
}

static void key_down(SDLKey key) {
  if (!playing) {
    if (key == SDLK_RETURN || key == SDLK_SPACE) new_game();
    else if (key == SDLK_w) wrap_mode = !wrap_mode;
    return;
  }
  switch (key) {
    case SDLK_RETURN: rotate_cw(); break;
    case SDLK_SPACE: hard_drop(); break;
    case SDLK_UP: rotate_ccw(); break;
    case SDLK_DOWN: drop_step(); break;
    case SDLK_RIGHT: arrow_pressed(+1, EV_REPEAT_RIGHT); break;
    case SDLK_LEFT: arrow_pressed(-1, EV_REPEAT_LEFT); break;
    default: break;
  }
}

static void user_event(int code) {
  if (!playing) return;
  if (code == EV_DROP) drop_step();
  else if (code == EV_REPEAT_LEFT) repeat_step(-1);
  else if (code == EV_REPEAT_RIGHT) repeat_step(+1);
}

void dispatch_event(const SDL_Event *event) {
  switch (event->type) {
    case SDL_KEYDOWN:
      key_down(event->key.keysym.sym);
      break;
    case SDL_KEYUP:
      if (event->key.keysym.sym == SDLK_LEFT || event->key.keysym.sym == SDLK_RIGHT) stop_repeat();
      break;
    case SDL_USEREVENT:
      user_event(event->user.code);
      break;
    default:
      break;
  }
}
