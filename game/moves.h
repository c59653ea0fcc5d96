// moves.h -- shifting and turning the falling piece.
//
// Each tries the candidate with piece_fits and, only when it fits, stores it and calls
// redraw_piece; a refused move changes nothing and draws nothing. They assume a piece in play.
#pragma once

// One column left; from column 0 to column 9 only in wrap mode.
void move_left();
// One column right; across the right wall only in wrap mode.
void move_right();

// The columns between the piece and the wall in direction dir (-1 left, +1 right): cur_col,
// or the right-wall column less cur_col, which is below 0 while the piece reaches across the
// seam. A held arrow repeats while this is above 0. Changes nothing.
int room_to_wall(int dir);
// A quarter turn clockwise about the box's top-left corner; no other position is tried.
void rotate_cw();
// A quarter turn counter-clockwise, likewise.
void rotate_ccw();
