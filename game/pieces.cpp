// pieces.cpp -- the alias rule, the spawn placement and the choice of every new piece.
#include "game/pieces.h"

#include "game/state.h"

int resolve_slot(int kind, int slot) {
  const piece_shape &entry = piece_shapes[kind][slot];
  // One lookup is enough, as no alias names another: kind 5 slot 3 gives 1, a real shape.
  return entry.width == 0 ? entry.height : slot;
}

const piece_shape &cur_shape() { return piece_shapes[cur_kind][cur_rot]; }

// Widths 1, 2, 3 and 4 give columns 5, 4, 4 and 3.
int spawn_col(int width) { return 5 - width / 2; }

void place_piece(int kind, int slot) {
  cur_kind = kind;
  // Must precede cur_shape(), which would otherwise read an alias's zero width.
  cur_rot = resolve_slot(kind, slot);
  cur_col = spawn_col(cur_shape().width);
  cur_row = 0;
}

void choose_first_piece(uint32_t r) {
  place_piece(static_cast<int>(r * FIRST_PIECE_MULTIPLIER % PIECE_KINDS),
              static_cast<int>(r % ROTATIONS));
}

void choose_next_piece(uint32_t n) {
  // Reads the locked piece's cur_rot before place_piece overwrites it.
  place_piece(static_cast<int>(n % PIECE_KINDS),
              static_cast<int>((static_cast<uint32_t>(cur_rot) + n) % ROTATIONS));
}
