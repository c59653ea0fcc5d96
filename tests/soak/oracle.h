// oracle.h -- the pictures the well must show, built from board and the falling piece alone.
//
// Nothing here uses settled_layer, board_image, the sprites or the seam rule: every picture is
// laid tile by tile from blocks.png by the fixture's painter (support/fixture.h), the one the
// unit tests judge by, so it can judge the game's own layered drawing.
#pragma once

#include <SDL.h>

#include <string>

// Makes the scratch surfaces. Needs start_up done.
void oracle_init();

// Relays the expected settled_layer and board_image from board; cheap when board is unchanged.
void oracle_follow_board();

// Empty when settled_layer equals the board's tiles on black (exactly), else what differs.
std::string check_settled_layer();
// Empty when board_image equals background with the board's tiles over it.
std::string check_board_image();

// Lays the falling piece's four tiles over the expected board_image, each cell in its ring
// column, into the expected well. Works with or without the game's layers.
void oracle_expect_well();
// The expected well without a falling piece: the start screen's, before the first game.
void oracle_expect_no_piece();
// Empty when the top 400 rows of screen equal the expected well (the last one laid).
std::string check_screen_well();
