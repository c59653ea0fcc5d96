// oracle.cpp -- the pictures the well must show, built from board and the falling piece alone.
#include "soak/oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "support/fixture.h"

// Keeps reference surfaces for the settled layer, the composed board and the whole well, and
// compares the game's surfaces with them byte for byte. oracle_init must come first, then
// oracle_follow_board whenever board may have changed, then one of the oracle_expect calls, which
// start from want_image. The last well laid stays expected until the next such call.
static SDL_Surface *want_layer;     // expected settled_layer
static SDL_Surface *want_image;     // expected board_image
static SDL_Surface *want_well;      // expected top 400 rows of screen
static uint8_t board_seen[BOARD_COLS * BOARD_ROWS];
// Without this flag a first board of all zeros would match the zeroed board_seen, and the pictures
// would never be laid.
static bool laid = false;

static SDL_Surface *well_surface() {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, WELL_W, WELL_H, 16, 0, 0, 0, 0);
}

void oracle_init() {
  want_layer = well_surface();
  // Black pixels are skipped when the layer is blitted, so the background shows through empty
  // cells.
  SDL_SetColorKey(want_layer, SDL_SRCCOLORKEY, 0);  // as the game keys its layer
  want_image = well_surface();
  want_well = well_surface();
}

void oracle_follow_board() {
  if (laid && memcmp(board_seen, board, sizeof board) == 0) return;
  memcpy(board_seen, board, sizeof board);
  laid = true;
  SDL_FillRect(want_layer, nullptr, 0);
  paint_settled_cells(want_layer);
  compose_board_image(want_image, want_layer);
}

// Compares the top WELL_H rows row by row; on a difference names the first differing cell.
static std::string compare(SDL_Surface *got, SDL_Surface *want, const char *what) {
  if (got == nullptr) return std::string(what) + " does not exist";
  // Raw bytes can be compared only when both surfaces encode colours alike.
  if (got->format->BitsPerPixel != 16 || got->format->Rmask != want->format->Rmask ||
      got->format->Gmask != want->format->Gmask || got->format->Bmask != want->format->Bmask) {
    return std::string(what) + " is not in the 16-bit format of the game layers";
  }
  if (SDL_MUSTLOCK(got)) SDL_LockSurface(got);
  std::string out;
  for (int y = 0; y < WELL_H && out.empty(); y++) {
    const uint8_t *a = static_cast<const uint8_t *>(got->pixels) + y * got->pitch;
    const uint8_t *b = static_cast<const uint8_t *>(want->pixels) + y * want->pitch;
    // Only the pixels count, two bytes each; padding up to pitch is left out.
    if (memcmp(a, b, WELL_W * 2) == 0) continue;
    // The row is known to differ, so the search ends before WELL_W.
    int x = 0;
    while (memcmp(a + 2 * x, b + 2 * x, 2) == 0) x++;
    char line[160];
    // With 20-pixel cells, pixel (47, 130) is in col 2, row 6.
    snprintf(line, sizeof line, "%s differs first at pixel (%d, %d), cell col %d row %d", what,
             x, y, x / CELL_SIZE, y / CELL_SIZE);
    out = line;
  }
  if (SDL_MUSTLOCK(got)) SDL_UnlockSurface(got);
  return out;
}

std::string check_settled_layer() { return compare(settled_layer, want_layer, "settled_layer"); }
std::string check_board_image() { return compare(board_image, want_image, "board_image"); }

void oracle_expect_well() {
  // Copying the whole board picture also wipes out the piece laid last time.
  SDL_UpperBlit(want_image, nullptr, want_well, nullptr);
  const piece_shape &shape = piece_shapes[cur_kind][cur_rot];
  for (int i = 0; i < 4; i++) {
    lay_tile(want_well, piece_colour[cur_kind], cell_col(cur_col, shape.cell_x[i]),
             cur_row + shape.cell_y[i]);
  }
}

void oracle_expect_no_piece() { SDL_UpperBlit(want_image, nullptr, want_well, nullptr); }

// The rows of screen below WELL_H are not compared.
std::string check_screen_well() { return compare(screen, want_well, "the well on screen"); }
