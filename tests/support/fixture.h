// fixture.h -- what the in-process tests share: SDL under the dummy driver, boards from text,
// the falling piece placed by hand, and pixel probes on real surfaces.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Brings up SDL with the dummy video driver once per process, opens the 200 x 450 window,
// loads the real data files (the build's data folder) and builds the sprites, like start-up does.
void ensure_sdl();

// A copy of screen as start_up left it (the start screen), taken once by ensure_sdl.
SDL_Surface *start_screen();

// Puts every program-wide game variable back to the state after start-up: no game, no
// layers, no timers, an empty board, wrap mode on, the start screen drawn on screen.
void reset_game_state();

// Fills board from text rows, top row first; the rows given are the bottom rows of the well.
// '#' or a digit 1-5 is a taken cell ('#' holds colour 1), '.' is empty.
void set_board(const std::vector<std::string> &rows);

// The board as 20 text rows, '.' for empty and the colour digit for taken, with the falling
// piece's cells shown as '@': what a failing test prints.
std::string board_text();

// Makes a game in progress with the given board and falling piece, without rand(): both
// layers are made and hold the board's cells in their tiles, screen shows it all, playing 1.
// No timer is started.
void start_fixture_game(const std::vector<std::string> &rows, int kind, int rot, int col,
                        int row, int wrap);

// Releases the game layers and stops any timers the test left behind.
void end_fixture_game();

// The RGB of a surface's pixel.
struct rgb {
  uint8_t r, g, b;
  bool operator==(const rgb &) const = default;
};
rgb pixel_at(SDL_Surface *surface, int x, int y);
Uint32 raw_pixel(SDL_Surface *surface, int x, int y);

// A copy of a surface's pixels, for before/after comparisons.
std::vector<Uint32> snapshot(SDL_Surface *surface);

// Expected well: board_image with the falling piece drawn by the seam rule, as a surface the
// caller frees. Compared against screen's top 400 rows.
SDL_Surface *expected_well();

// 1 when rectangle (x, y, w, h) of a equals the same rectangle of b, pixel value for value.
int same_pixels(SDL_Surface *a, SDL_Surface *b, int x, int y, int w, int h);

// Where rectangle (x, y, w, h) of got first differs from want, compared as RGB, and how many
// pixels differ; "" when they agree. What a failing picture test prints.
std::string pixel_difference(SDL_Surface *got, SDL_Surface *want, int x, int y, int w, int h);

// Checks the invariants that hold between two locks: no full row, settled_layer non-black
// exactly in taken cells, board_image equal to background plus the layer. Adds failures
// with the board printed.
void expect_layer_invariants();

// An SDL_Event for a key-down, key-up or user event.
SDL_Event key_event(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE);
SDL_Event user_event(int code);

// Removes every event waiting in SDL's queue; returns how many user events with each code
// were there (index = code, 0 to 3).
std::vector<int> drain_events();
