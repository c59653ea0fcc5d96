// layers.h -- the layered image of the well and the drawing of the falling piece.
//
// board_image is the well without the falling piece (background plus settled_layer), so the
// piece is erased by copying one rectangle from it; the piece itself is drawn on screen only.
#pragma once

#include <SDL.h>

#include "game/state.h"

// Draws sprite onto target with its top-left corner at (dest->x, dest->y); the columns cut off
// at the target's right edge are drawn from x 0 in the same rows (the seam of the ring).
// Overwrites dest's w and h and blit_src. Used for the falling piece and for the lock.
void blit_sprite_wrapped(SDL_Surface *sprite, SDL_Surface *target, SDL_Rect *dest);

// Repaints the whole well from board_image with the falling piece over it and updates the
// whole window (the status strip too). Needs board_image. Called for every new piece.
void show_new_piece();

// The same for a game's first piece, which never reaches the seam: one plain blit. Also
// wipes the previous game's last picture from the well. Needs board_image. Called by new_game.
void show_first_piece();

// The rectangle of the well, in well pixels, that redraw_piece repaints for the piece's
// current state: it takes in the piece's previous image after any shift, turn or drop.
SDL_Rect erase_window();

// Repaints and updates only erase_window(): erases the previous image, draws the piece.
// Called after every accepted shift, turn and one-row drop.
void redraw_piece();

// Puts background into the screen's format, so that every lock copies it plainly, unless it
// has a colour key or an alpha channel: those pictures are kept as loaded. Needs screen.
void convert_background();

// Loads back.png into background and converts it, or prints the file's line and ends the
// process with status 1. Needs screen. Called once by start_up.
void load_background();

// Makes a WELL_W x WELL_H game layer (all 0, black), or ends the process with a line on standard
// error: a game cannot go on without its layers, and stopping loses nothing the player has.
SDL_Surface *make_layer();

// Makes both layers of a new game: settled_layer empty and wholly transparent, board_image the
// background on black. Needs no live layers. Called by new_game.
void make_game_layers();

// Stamps the falling piece's sprite into settled_layer at its cells, across the seam as the
// board's ring folds them. Draws nothing on screen. Called by drop_step at the lock.
void stamp_piece();

// Removes cell row r from settled_layer, moving the rows above it down one cell, by replacing
// the layer with a new surface. Called by drop_step for every removed row.
void remove_layer_row(int r);

// Rebuilds board_image from background and settled_layer. Called by drop_step at every lock.
void recompose_board_image();

// Frees settled_layer and board_image; both become null. Called by drop_step at game over.
void free_game_layers();
