// input.cpp -- the input dispatch: key events and timer events become game operations.
#include "app/input.h"

#include "app/timers.h"
#include "game/board.h"
#include "game/drop.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "game/pieces.h"
#include "game/state.h"

static int right_wall() { return right_wall_col(cur_shape().width); }

// A held arrow repeats only while there is room towards its wall after the move.
static void left_pressed() {
  move_left();
  if (cur_col > 0) {
    repeat_code().store(EV_REPEAT_LEFT, std::memory_order_relaxed);
    start_repeat();
  }
}

static void right_pressed() {
  move_right();
  if (cur_col < right_wall()) {
    repeat_code().store(EV_REPEAT_RIGHT, std::memory_order_relaxed);
    start_repeat();
  }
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
    case SDLK_RIGHT: right_pressed(); break;
    case SDLK_LEFT: left_pressed(); break;
    default: break;
  }
}

// A repeat ends when the piece arrives exactly at its wall; a blocked step does not end it.
static void user_event(int code) {
  if (!playing) return;
  if (code == EV_DROP) {
    drop_step();
  } else if (code == EV_REPEAT_LEFT) {
    move_left();
    if (cur_col == 0) stop_repeat();
  } else if (code == EV_REPEAT_RIGHT) {
    move_right();
    if (cur_col == right_wall()) stop_repeat();
  }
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
