// new_game.cpp -- turns the idle program into a running game.
#include "game/new_game.h"

#include <cstdlib>
#include <cstring>

#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "sys/timers.h"

void new_game() {
  memset(board, 0, sizeof board);
  make_game_layers();
  choose_first_piece(static_cast<uint32_t>(rand()));
  show_first_piece();

  playing += 1;
  drop_interval.store(START_INTERVAL, std::memory_order_relaxed);
  lines = 0;
  start_gravity();
}
