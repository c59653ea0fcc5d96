// new_game.cpp -- turns the idle program into a running game.
#include "game/new_game.h"

#include <cstdlib>
#include <cstring>

#include "app/timers.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"

void choose_first_piece(uint32_t r) {
  place_piece(static_cast<int>(r * FIRST_PIECE_MULTIPLIER % PIECE_KINDS),
              static_cast<int>(r % ROTATIONS));
}

void new_game() {
  memset(board, 0, sizeof board);

  board_image = make_layer();
  SDL_UpperBlit(background, nullptr, board_image, nullptr);
  SDL_UpperBlit(board_image, nullptr, screen, nullptr);  // wipes: opaque, unlike the background
  settled_layer = make_layer();  // all 0: empty and wholly transparent
  SDL_SetColorKey(settled_layer, SDL_SRCCOLORKEY, 0);

  choose_first_piece(static_cast<uint32_t>(rand()));
  // A new piece covers at most columns 3 to 6, so it is never cut at the seam.
  blit_dst.x = static_cast<Sint16>(cur_col * CELL_SIZE + board_origin.x);
  blit_dst.y = board_origin.y;
  SDL_UpperBlit(piece_sprites[cur_kind][cur_rot], nullptr, screen, &blit_dst);
  image_on_seam = 0;
  SDL_UpdateRect(screen, 0, 0, 0, 0);

  playing += 1;
  drop_interval.store(START_INTERVAL, std::memory_order_relaxed);
  lines = 0;
  gravity_timer = SDL_AddTimer(static_cast<Uint32>(drop_interval.load(std::memory_order_relaxed)),
                               gravity_tick, nullptr);
}
