// fixture.cpp -- what the in-process tests share.
#include "support/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "app/shell.h"
#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "sys/timers.h"

// Puts the game's own globals into a known state for a test and checks what the game then draws.
// ensure_sdl runs the real start_up once per process; reset_game_state builds on it, and
// start_fixture_game builds on that to set up a board, both layers and a falling piece. The
// comparison functions paint the expected picture from board, block_tiles and background, then
// compare it with the game's surfaces pixel by pixel. The board, the piece and the layers are
// shared by the whole process, so only one fixture game can exist at a time.
static SDL_Surface *start_screen_copy = nullptr;

// The surface stays owned here and every caller gets the same one, so it must be neither freed nor
// drawn on.
SDL_Surface *start_screen() {
  ensure_sdl();
  return start_screen_copy;
}

void ensure_sdl() {
  static bool up = false;
  if (up) return;
  // The last argument 0 keeps an SDL_VIDEODRIVER already set in the environment; dummy is only the
  // default.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // start_up reads the data files from the working directory, as the game does.
  char here[4096];
  // A failed ASSERT returns from this function alone, not from its caller, and leaves up false, so
  // the next call tries again.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(NORVU_ASSETS), 0);
  start_up();
  // A separate copy is needed because later drawing changes screen itself.
  start_screen_copy = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
  ASSERT_EQ(chdir(here), 0);
  up = true;
}

void reset_game_state() {
  ensure_sdl();
  // Must run before playing is cleared below: it stops gravity only while playing is still set.
  end_fixture_game();
  memset(board, 0, sizeof board);
  cur_kind = cur_rot = cur_col = cur_row = 0;
  playing = 0;
  wrap_mode = 1;
  lines = 0;
  drop_interval.store(0);
  memset(&drop_event, 0, sizeof drop_event);
  drop_event.type = SDL_USEREVENT;
  drop_event.user.code = EV_DROP;
  memset(&repeat_event, 0, sizeof repeat_event);
  repeat_event.type = SDL_USEREVENT;
  image_on_seam = 0;
  SDL_UpperBlit(background, nullptr, screen, &board_origin);
  // Drained after end_fixture_game has stopped the timers, so that an event queued by one of them
  // cannot reach the next test.
  drain_events();
}

void game_test::SetUp() { reset_game_state(); }
void game_test::TearDown() { reset_game_state(); }

void set_board(const std::vector<std::string> &rows) {
  memset(board, 0, sizeof board);
  // With 20 board rows, three text rows give top 17 and fill rows 17 to 19. More rows than
  // BOARD_ROWS would make top negative, so callers must not pass them.
  int top = BOARD_ROWS - static_cast<int>(rows.size());
  for (size_t i = 0; i < rows.size(); i++) {
    // A short text leaves the rest of its row empty; characters past the last column are ignored.
    for (int col = 0; col < BOARD_COLS && col < static_cast<int>(rows[i].size()); col++) {
      char c = rows[i][col];
      uint8_t v = c == '#' ? 1 : (c >= '1' && c <= '5') ? static_cast<uint8_t>(c - '0') : 0;
      board_at(col, top + static_cast<int>(i)) = v;
    }
  }
}

std::vector<std::string> well(const std::vector<std::pair<int, std::string>> &given) {
  std::vector<std::string> rows(BOARD_ROWS, std::string(BOARD_COLS, '.'));
  // The text replaces the whole row, and a later pair for the same row wins. The row number is not
  // checked and must lie within the board.
  for (const auto &[row, text] : given) rows[static_cast<size_t>(row)] = text;
  return rows;
}

std::vector<std::string> board_rows() {
  std::vector<std::string> rows(BOARD_ROWS, std::string(BOARD_COLS, '.'));
  // Values outside 1-5 are not hidden: a cell holding 7 comes out as '7', and so differs from any
  // expected row.
  for (int row = 0; row < BOARD_ROWS; row++)
    for (int col = 0; col < BOARD_COLS; col++)
      if (board_at(col, row)) rows[row][col] = static_cast<char>('0' + board_at(col, row));
  return rows;
}

std::string board_text() {
  std::vector<std::string> rows = board_rows();
  // A slot outside 0-3, or a shape of width 0, prints the board without a piece. cur_kind is used
  // as an index unchecked.
  if (cur_rot >= 0 && cur_rot < 4 && piece_shapes[cur_kind][cur_rot].width != 0) {
    const piece_shape &s = piece_shapes[cur_kind][cur_rot];
    for (int i = 0; i < 4; i++) {
      int r = cur_row + s.cell_y[i];
      if (r >= 0 && r < BOARD_ROWS) rows[r][cell_col(cur_col, s.cell_x[i])] = '@';
    }
  }
  std::ostringstream out;
  out << "kind " << cur_kind << " slot " << cur_rot << " at col " << cur_col << " row "
      << cur_row << ", wrap " << wrap_mode << ", lines " << lines << "\n";
  for (auto &r : rows) out << "  " << r << "\n";
  return out.str();
}

SDL_Surface *tile16(int n) {
  SDL_Surface *tile = SDL_CreateRGBSurface(SDL_SWSURFACE, CELL_SIZE, CELL_SIZE, 16, 0, 0, 0, 0);
  // Tiles lie side by side from colour 1: with 20-pixel cells, tile 3 starts at x 40.
  SDL_Rect src = {static_cast<Sint16>((n - 1) * CELL_SIZE), 0, CELL_SIZE, CELL_SIZE};
  SDL_UpperBlit(block_tiles, &src, tile, nullptr);
  return tile;
}

void lay_tile(SDL_Surface *target, int n, int col, int row) {
  static SDL_Surface *cut_from = nullptr;  // the block_tiles the tiles below were cut from
  static SDL_Surface *tiles[6] = {};
  // The cache is keyed on the pointer, so tiles are cut again when block_tiles becomes another
  // surface, not when its pixels change in place. Entry 0 stays unused so that a colour is its own
  // index.
  if (cut_from != block_tiles) {
    for (int colour = 1; colour <= 5; colour++) {
      if (tiles[colour]) SDL_FreeSurface(tiles[colour]);
      tiles[colour] = tile16(colour);
      SDL_SetColorKey(tiles[colour], SDL_SRCCOLORKEY, 0);
    }
    cut_from = block_tiles;
  }
  // The zero width and height do not matter: a blit takes its size from the source and only its
  // position from here.
  SDL_Rect at = {static_cast<Sint16>(col * CELL_SIZE), static_cast<Sint16>(row * CELL_SIZE), 0, 0};
  SDL_UpperBlit(tiles[n], nullptr, target, &at);
}

void paint_settled_cells(SDL_Surface *target) {
  for (int col = 0; col < BOARD_COLS; col++) {
    for (int row = 0; row < BOARD_ROWS; row++) {
      int v = board_at(col, row);
      if (v >= 1 && v <= 5) lay_tile(target, v, col, row);
    }
  }
}

void compose_board_image(SDL_Surface *target, SDL_Surface *layer) {
  // Without the black fill, old pixels of target would remain wherever background is transparent
  // or does not reach.
  SDL_FillRect(target, nullptr, 0);
  SDL_UpperBlit(background, nullptr, target, nullptr);
  SDL_UpperBlit(layer, nullptr, target, nullptr);
}

void start_fixture_game(const std::vector<std::string> &rows, int kind, int rot, int col,
                        int row, int wrap) {
  // Comes first because it clears the board and frees the previous game's layers; run later, it
  // would undo the steps below.
  reset_game_state();
  set_board(rows);
  board_image = make_layer();
  settled_layer = make_layer();
  // The key must be set before compose_board_image, or the layer's black would cover the
  // background.
  SDL_SetColorKey(settled_layer, SDL_SRCCOLORKEY, 0);
  paint_settled_cells(settled_layer);
  compose_board_image(board_image, settled_layer);
  cur_kind = kind;
  cur_rot = rot;
  cur_col = col;
  cur_row = row;
  wrap_mode = wrap;
  playing = 1;
  lines = 0;
  drop_interval.store(START_INTERVAL);
  // Left null so that end_fixture_game, which finds playing set, does not try to stop a timer that
  // was never started.
  gravity_timer = nullptr;
  show_new_piece();
}

void start_game_one_lock_from_its_end(int wrap, unsigned seed) {
  start_fixture_game(well({{0, "....352..."}}), 4, 0, 0, 18, wrap);
  srand(seed);
}

presentation_guard::presentation_guard()
    : screen_was(screen), background_was(background), tiles_was(block_tiles), font_was(font) {
  memcpy(sprites_was, piece_sprites, sizeof sprites_was);
}

presentation_guard::~presentation_guard() {
  std::set<SDL_Surface *> kept(&sprites_was[0][0], &sprites_was[0][0] + 28);
  std::set<SDL_Surface *> left(&piece_sprites[0][0], &piece_sprites[0][0] + 28);
  for (SDL_Surface *s : left)
    if (kept.count(s) == 0) SDL_FreeSurface(s);
  if (block_tiles != tiles_was) SDL_FreeSurface(block_tiles);
  if (background != background_was) SDL_FreeSurface(background);
  memcpy(piece_sprites, sprites_was, sizeof sprites_was);
  block_tiles = tiles_was;
  background = background_was;
  screen = screen_was;
  font = font_was;
}

void end_fixture_game() {
  stop_repeat();
  if (playing && gravity_timer) stop_gravity();
  gravity_timer = nullptr;
  if (settled_layer) SDL_FreeSurface(settled_layer);
  if (board_image) SDL_FreeSurface(board_image);
  // Nulling the freed layers lets this run again with no game present, as happens between one
  // test's TearDown and the next SetUp.
  settled_layer = board_image = nullptr;
  playing = 0;
}

Uint32 raw_pixel(SDL_Surface *surface, int x, int y) {
  SDL_LockSurface(surface);
  // Rows are pitch bytes apart, which can be more than the width times the pixel size. x and y are
  // not checked against the surface.
  const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch +
                   x * surface->format->BytesPerPixel;
  Uint32 v = 0;
  switch (surface->format->BytesPerPixel) {
    case 1: v = *p; break;
    case 2: v = *reinterpret_cast<const Uint16 *>(p); break;
    case 3: v = p[0] | (p[1] << 8) | (p[2] << 16); break;
    default: v = *reinterpret_cast<const Uint32 *>(p); break;
  }
  SDL_UnlockSurface(surface);
  return v;
}

rgb pixel_at(SDL_Surface *surface, int x, int y) {
  rgb c{};
  SDL_GetRGB(raw_pixel(surface, x, y), surface->format, &c.r, &c.g, &c.b);
  return c;
}

void fill_rect(SDL_Surface *surface, int x, int y, int w, int h, rgb colour) {
  SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                   static_cast<Uint16>(h)};
  SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
}

surface_ptr copy_of(SDL_Surface *surface) {
  // The conversion copies every pixel as it is, colour key or not.
  return surface_ptr(SDL_ConvertSurface(surface, surface->format, SDL_SWSURFACE), SDL_FreeSurface);
}

// Pixel (x, y) ends up at index y * w + x: in a surface 200 wide, (3, 2) is entry 403.
std::vector<Uint32> snapshot(SDL_Surface *surface) {
  std::vector<Uint32> out;
  out.reserve(static_cast<size_t>(surface->w * surface->h));
  for (int y = 0; y < surface->h; y++)
    for (int x = 0; x < surface->w; x++) out.push_back(raw_pixel(surface, x, y));
  return out;
}

SDL_Surface *expected_well() {
  SDL_Surface *want = SDL_CreateRGBSurface(SDL_SWSURFACE, WELL_W, WELL_H, 16, 0, 0, 0, 0);
  SDL_UpperBlit(board_image, nullptr, want, nullptr);
  const piece_shape &shape = piece_shapes[cur_kind][cur_rot];
  // A cell past the right edge shows at the left edge, in the same row.
  for (int i = 0; i < 4; i++)
    lay_tile(want, kind_tile[cur_kind], (cur_col + shape.cell_x[i]) % BOARD_COLS,
             cur_row + shape.cell_y[i]);
  return want;
}

std::string pixel_difference(SDL_Surface *got, SDL_Surface *want, int x, int y, int w, int h) {
  int count = 0;
  std::ostringstream out;
  for (int j = y; j < y + h; j++) {
    for (int i = x; i < x + w; i++) {
      // Comparing RGB rather than raw values lets the two surfaces have different pixel formats;
      // the match is exact, with no tolerance.
      rgb g = pixel_at(got, i, j), e = pixel_at(want, i, j);
      if (g == e) continue;
      // Only the first mismatch, scanning row by row from the top, is described; later ones are
      // just counted.
      if (count++ == 0)
        out << "first difference at (" << i << ", " << j << "): got " << int(g.r) << ","
            << int(g.g) << "," << int(g.b) << " want " << int(e.r) << "," << int(e.g) << ","
            << int(e.b);
    }
  }
  if (count) out << "; " << count << " pixels differ";
  return out.str();
}

std::string well_difference() {
  SDL_Surface *want = expected_well();
  std::string d = pixel_difference(screen, want, 0, 0, WELL_W, WELL_H);
  SDL_FreeSurface(want);
  return d;
}

std::string strip_difference(SDL_Surface *before) {
  // before is read at the same coordinates as screen, so it must be a copy of the whole screen,
  // not of the strip alone.
  return pixel_difference(screen, before, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H);
}

void expect_layer_invariants() {
  ASSERT_NE(settled_layer, nullptr);
  ASSERT_NE(board_image, nullptr);
  for (int r = 0; r < BOARD_ROWS; r++) EXPECT_FALSE(row_full(r)) << "row " << r << " full\n"
                                                                   << board_text();
  for (int c = 0; c < BOARD_COLS; c++) {
    for (int r = 0; r < BOARD_ROWS; r++) {
      // An empty cell has no tile, so tile_ok stays true and inked alone reports stray pixels
      // there.
      bool inked = false, tile_ok = true;
      SDL_Surface *tile = board_at(c, r) ? tile16(board_at(c, r)) : nullptr;
      for (int y = 0; y < CELL_SIZE; y++) {
        for (int x = 0; x < CELL_SIZE; x++) {
          // Raw values can be compared because the layer and tile16 share one 16-bit format.
          Uint32 v = raw_pixel(settled_layer, c * CELL_SIZE + x, r * CELL_SIZE + y);
          if (v != 0) inked = true;
          if (tile && v != raw_pixel(tile, x, y)) tile_ok = false;
        }
      }
      if (tile) SDL_FreeSurface(tile);
      EXPECT_EQ(inked, board_at(c, r) != 0)
          << "settled_layer and board disagree at col " << c << " row " << r << "\n"
          << board_text();
      EXPECT_TRUE(tile_ok) << "cell col " << c << " row " << r << " not its colour's tile\n"
                           << board_text();
    }
  }
  SDL_Surface *composed = SDL_CreateRGBSurface(SDL_SWSURFACE, WELL_W, WELL_H, 16, 0, 0, 0, 0);
  compose_board_image(composed, settled_layer);
  EXPECT_EQ(pixel_difference(board_image, composed, 0, 0, WELL_W, WELL_H), "")
      << "board_image is not background plus settled_layer\n"
      << board_text();
  SDL_FreeSurface(composed);
}

SDL_Event key_event(Uint8 type, SDLKey key, SDLMod mod) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = type;
  e.key.type = type;
  // Any type other than SDL_KEYDOWN is marked as released.
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event user_event(int code) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_USEREVENT;
  e.user.code = code;
  return e;
}

std::vector<SDL_Event> drain_events() {
  // SDL_PeepEvents does not pump the video driver for input, so this takes only what is already
  // queued; an error return ends the loop as an empty queue does.
  std::vector<SDL_Event> out;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) out.push_back(e);
  return out;
}
