// layers.h -- the layered image of the well and the drawing of the falling piece.
//
// board_image is the well without the falling piece (background plus settled_layer), so the
// piece is erased by copying one rectangle from it; the piece itself is drawn on screen only.
#pragma once

#include <SDL.h>

// Draws sprite onto target with its top-left corner at (dest->x, dest->y); the columns cut off
// at the target's right edge are drawn from x 0 in the same rows (the seam of the ring).
// Overwrites dest's w and h and blit_src. Used for the falling piece and for the lock.
void blit_sprite_wrapped(SDL_Surface *sprite, SDL_Surface *target, SDL_Rect *dest);

// Repaints the whole well from board_image with the falling piece over it and updates the
// whole window (the status strip too). Needs board_image. Called for every new piece.
void show_new_piece();

// The rectangle of the well, in well pixels, that redraw_piece repaints for the piece's
// current state: it takes in the piece's previous image after any shift, turn or drop.
SDL_Rect erase_window();

// Repaints and updates only erase_window(): erases the previous image, draws the piece.
// Called after every accepted shift, turn and one-row drop.
void redraw_piece();

// Makes a 200 x 400 game layer (all 0, black), or ends the process with a line on standard
// error: a game cannot go on without its layers, and stopping loses nothing the player has.
SDL_Surface *make_layer();
