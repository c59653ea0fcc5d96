// pieces.cpp -- the alias rule and the spawn placement of the piece catalogue.
#include "game/pieces.h"

#include "game/state.h"

int resolve_slot(int kind, int slot) {
  const piece_shape &entry = piece_shapes[kind][slot];
  return entry.width == 0 ? entry.height : slot;
}

int spawn_col(int width) { return 5 - width / 2; }

void place_piece(int kind, int slot) {
  cur_kind = kind;
  cur_rot = resolve_slot(kind, slot);
  cur_col = spawn_col(piece_shapes[cur_kind][cur_rot].width);
  cur_row = 0;
}
