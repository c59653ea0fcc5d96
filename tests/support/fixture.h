// fixture.h -- what the in-process tests share: SDL under the dummy driver, the game_test
// fixture, boards from text, the falling piece placed by hand, the one painter of the expected
// pictures, and pixel probes on real surfaces.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Brings up SDL with the dummy video driver once per process, opens the SCREEN_W x SCREEN_H
// window, loads the real data files (the build's data folder) and builds the sprites, like
// start-up does.
void ensure_sdl();

// A copy of screen as start_up left it (the start screen), taken once by ensure_sdl.
SDL_Surface *start_screen();

// Puts every program-wide game variable back to the state after start-up: no game, no
// layers, no timers, an empty board, wrap mode on, drop_event and repeat_event as start-up
// fills them (other tests may have spoilt them), the well's background drawn on screen and
// SDL's event queue empty.
void reset_game_state();

// The fixture of every in-process test that touches the game: each test begins in the state
// after start-up (reset_game_state) and ends, whatever failed inside it, with its game ended
// and every program-wide variable put back (reset_game_state again). A suite takes its name
// from it: using Drop = game_test; TEST_F(Drop, RowsRemoved) { ... }.
struct game_test : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
};

// Fills board from text rows, top row first; the rows given are the bottom rows of the well.
// '#' or a digit 1-5 is a taken cell ('#' holds colour 1), '.' is empty.
void set_board(const std::vector<std::string> &rows);

// All 20 rows of the well, empty but for the (row, text) pairs given: how a test writes a
// board for set_board and start_fixture_game, e.g. well({{19, "####.#####"}}).
std::vector<std::string> well(const std::vector<std::pair<int, std::string>> &given);

// The board as 20 rows of '.' for empty and the colour digit for taken, without the falling
// piece: what a test compares with the rows it expects.
std::vector<std::string> board_rows();

// The same rows with the falling piece's cells shown as '@', under a line naming the piece:
// what a failing test prints.
std::string board_text();

// Makes a game in progress with the given board and falling piece, without rand(): both
// layers are made and hold the board's cells in their tiles, screen shows it all, playing 1.
// No timer is started.
void start_fixture_game(const std::vector<std::string> &rows, int kind, int rot, int col,
                        int row, int wrap);

// Releases the game layers and stops any timers the test left behind.
void end_fixture_game();

// Makes a game one lock from its end: the square resting on the floor at column 0 while
// columns 4 to 6 of row 0 are taken, so that no next piece has room and the square's lock
// ends the game. srand(seed) is called, for the next piece that lock draws.
void start_game_one_lock_from_its_end(int wrap, unsigned seed);

// Puts the presentation resources start-up made (screen, background, block_tiles,
// piece_sprites, font) back when it goes, whatever the test asserted in between, and frees
// the surfaces the test left in place of background, block_tiles and the sprites: later tests
// draw with the real ones. A test that frees a surface it swapped in sets the variable to null.
struct presentation_guard {
  SDL_Surface *screen_was, *background_was, *tiles_was, *sprites_was[7][4];
  TTF_Font *font_was;
  presentation_guard();
  ~presentation_guard();
  presentation_guard(const presentation_guard &) = delete;
  presentation_guard &operator=(const presentation_guard &) = delete;
};

// What the tests expect of the catalogue, written out rather than computed:
// The column a new piece appears at, by kind and slot: the standing bar at 5, the lying bar
// at 3, every other shape at 4.
constexpr int spawn_column[7][4] = {
    {5, 3, 5, 3}, {4, 4, 4, 4}, {4, 4, 4, 4}, {4, 4, 4, 4},
    {4, 4, 4, 4}, {4, 4, 4, 4}, {4, 4, 4, 4},
};
// The slot that holds the shape for each kind and slot: the bar and the two skews have two
// shapes, the square one, the others four.
constexpr int shape_slot[7][4] = {
    {0, 1, 0, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3},
    {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 1},
};
// The tile of blocks.png (1-based) each kind is painted with, which is also its board value:
// kinds 0 and 5 share tile 1, kinds 3 and 4 tile 2.
constexpr int kind_tile[7] = {1, 4, 3, 2, 2, 1, 5};

// The RGB of a surface's pixel.
struct rgb {
  uint8_t r, g, b;
  bool operator==(const rgb &) const = default;
};
rgb pixel_at(SDL_Surface *surface, int x, int y);
Uint32 raw_pixel(SDL_Surface *surface, int x, int y);

// Paints rectangle (x, y, w, h) of a surface in one colour: a marker that a drawing must keep
// or must cover.
void fill_rect(SDL_Surface *surface, int x, int y, int w, int h, rgb colour);
constexpr rgb MARKER = {255, 0, 255};

// Tile n (1-5) of block_tiles in the 16-bit format of the sprites and the layers, as a cell
// of either receives it; the caller frees it.
SDL_Surface *tile16(int n);

// The one painter of the expected pictures, which every oracle (the fixture's and the soak's)
// draws with: lays tile n (1-5) at cell (col, row) of a well-sized target, black see-through
// as a sprite draws it. The tiles are cut once for each block_tiles the game holds.
void lay_tile(SDL_Surface *target, int n, int col, int row);
// Lays every taken cell of board with its colour's tile; a value outside 1-5 is left out,
// so that it shows up as a difference. On black, what settled_layer must hold.
void paint_settled_cells(SDL_Surface *target);
// What board_image must be for a settled layer: black, background over it, then layer over
// that, see-through where the layer's colour key says (0 in the game's layers).
void compose_board_image(SDL_Surface *target, SDL_Surface *layer);

// A copy of a surface in its own format, freed when the value goes: the "before" of a
// before/after comparison through pixel_difference.
using surface_ptr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface *)>;
surface_ptr copy_of(SDL_Surface *surface);

// A surface's pixel values, row by row.
std::vector<Uint32> snapshot(SDL_Surface *surface);

// Expected well: board_image with the falling piece's cells laid over it by lay_tile, each at
// its column on the ring, as a surface the caller frees. Compared against screen's well.
SDL_Surface *expected_well();

// Where rectangle (x, y, w, h) of got first differs from want, compared as RGB, and how many
// pixels differ; "" when they agree. Every picture comparison goes through it, so a failing
// one says where: EXPECT_EQ(pixel_difference(...), "").
std::string pixel_difference(SDL_Surface *got, SDL_Surface *want, int x, int y, int w, int h);
// The same for the well on screen against expected_well(), and for the strip below the well
// on screen against that of before.
std::string well_difference();
std::string strip_difference(SDL_Surface *before);

// Checks the invariants that hold between two locks: no full row, settled_layer non-black
// exactly in taken cells, board_image equal to background plus the layer. Adds failures
// with the board printed.
void expect_layer_invariants();

// An SDL_Event for a key-down, key-up or user event.
SDL_Event key_event(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE);
SDL_Event user_event(int code);

// Takes every event waiting in SDL's queue out of it, oldest first.
std::vector<SDL_Event> drain_events();
