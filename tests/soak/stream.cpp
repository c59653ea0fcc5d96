// stream.cpp -- the soak's input: a seeded stream of key and timer events, played like a person.
#include "soak/stream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "support/fixture.h"

// splitmix64: small, and the same numbers on every platform and library.
static uint64_t state_bits = 0;
static uint64_t next_bits() {
  uint64_t z = (state_bits += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
static int below(int n) { return static_cast<int>(next_bits() % static_cast<uint64_t>(n)); }
static bool chance(int per_mille) { return below(1000) < per_mille; }

enum class style { random_keys, planner, dump };

static stream_mix mix = stream_mix::mixed;
static style game_style = style::random_keys;
static int noise = 0;      // per mille of a planner's events that are random instead
static int line_cap = 0;   // a planner dumps its pieces from this many lines on
static int well_col = -1;  // a planner who keeps this column free for the bar, or -1
static std::vector<SDL_Event> pending;  // events already decided, handed out first

// Keys of the key table, and others the game must ignore. 'q' goes down only in the event
// loop, which ends the program on it, so the stream only ever releases it.
static const SDLKey table_keys[] = {SDLK_RETURN, SDLK_SPACE, SDLK_UP, SDLK_DOWN,
                                    SDLK_RIGHT,  SDLK_LEFT,  SDLK_w};
static const SDLKey other_keys[] = {
    SDLK_a,      SDLK_ESCAPE,   SDLK_KP_ENTER, SDLK_KP4,   SDLK_KP6,    SDLK_KP8,
    SDLK_KP2,    SDLK_LSHIFT,   SDLK_RCTRL,    SDLK_TAB,   SDLK_BACKSPACE, SDLK_PAUSE,
    SDLK_UNKNOWN, SDLK_UNDO,    SDLK_F1,       SDLK_z,     SDLK_x,      SDLK_LSUPER,
    static_cast<SDLKey>('W'),   static_cast<SDLKey>('Q'), static_cast<SDLKey>(SDLK_LAST - 1)};
static const SDLMod mods[] = {KMOD_LSHIFT, KMOD_RSHIFT, KMOD_LCTRL, KMOD_RALT, KMOD_CAPS,
                              KMOD_NUM,    KMOD_MODE,   KMOD_LMETA,
                              static_cast<SDLMod>(KMOD_LSHIFT | KMOD_LCTRL | KMOD_CAPS)};
static const int odd_codes[] = {0, 4, 5, -1, 255, 1 << 16, INT_MIN, INT_MAX};

static SDLMod some_mod() { return chance(700) ? KMOD_NONE : mods[below(std::size(mods))]; }

static SDL_Event key(Uint8 type, SDLKey sym) {
  SDL_Event e = key_event(type, sym, some_mod());
  // Scan code and character play no part; give them whatever a keyboard might.
  e.key.keysym.scancode = static_cast<Uint8>(below(256));
  e.key.keysym.unicode = static_cast<Uint16>(chance(500) ? 0 : below(0x10000));
  return e;
}
static SDL_Event down(SDLKey sym) { return key(SDL_KEYDOWN, sym); }
static SDL_Event up(SDLKey sym) { return key(SDL_KEYUP, sym); }

static SDL_Event user(int code) {
  SDL_Event e = user_event(code);
  // The data pointers are never read: make them point nowhere in particular.
  if (chance(100)) e.user.data1 = reinterpret_cast<void *>(static_cast<uintptr_t>(next_bits()));
  return e;
}

// Anything at all that the loop hands on, table keys included.
static SDL_Event noise_event() {
  switch (below(8)) {
    case 0: return down(other_keys[below(std::size(other_keys))]);
    case 1: return up(other_keys[below(std::size(other_keys))]);
    case 2: return down(table_keys[below(std::size(table_keys))]);
    case 3: return up(table_keys[below(std::size(table_keys))]);
    case 4: return up(SDLK_q);
    case 5: return user(odd_codes[below(std::size(odd_codes))]);
    default: return user(1 + below(3));
  }
}

// ---- A player who plans: lands each piece where it leaves the flattest stack.

using cells = uint8_t[BOARD_COLS * BOARD_ROWS];

static int fits_on(const cells &b, int kind, int slot, int col, int row) {
  const piece_shape &s = piece_shapes[kind][slot];
  if (row + s.height > BOARD_ROWS) return 0;
  if (!wrap_mode && col + s.width > BOARD_COLS) return 0;
  for (int i = 0; i < 4; i++)
    if (b[cell_col(col, s.cell_x[i]) * BOARD_ROWS + row + s.cell_y[i]]) return 0;
  return 1;
}

// Scores a landing by the six features of the classic hand-tuned one-piece player: low
// landing, cells of the piece used up by cleared rows, few changes between filled and empty
// along rows and columns, no holes, no deep wells.
static double score_after(const cells &before, int kind, int slot, int col) {
  if (!fits_on(before, kind, slot, col, 0)) return -1e18;
  int row = 0;
  while (fits_on(before, kind, slot, col, row + 1)) row++;
  cells b;
  memcpy(b, before, sizeof b);
  const piece_shape &s = piece_shapes[kind][slot];
  bool in_well = false;
  for (int i = 0; i < 4; i++) {
    b[cell_col(col, s.cell_x[i]) * BOARD_ROWS + row + s.cell_y[i]] = 1;
    in_well |= cell_col(col, s.cell_x[i]) == well_col;
  }
  auto at = [&](int c, int r) { return b[c * BOARD_ROWS + r] != 0; };
  int cleared = 0, used = 0;
  for (int r = 0; r < BOARD_ROWS; r++) {
    int full = 1;
    for (int c = 0; c < BOARD_COLS; c++) full &= at(c, r);
    if (!full) continue;
    cleared++;
    for (int i = 0; i < 4; i++) used += row + s.cell_y[i] == r;
    for (int c = 0; c < BOARD_COLS; c++) {
      for (int k = r; k > 0; k--) b[c * BOARD_ROWS + k] = b[c * BOARD_ROWS + k - 1];
      b[c * BOARD_ROWS] = 0;
    }
  }
  double landing = BOARD_ROWS - row - (s.height - 1) / 2.0;
  int row_changes = 0, col_changes = 0, holes = 0, wells = 0;
  for (int r = 0; r < BOARD_ROWS; r++) {
    bool last = true;  // the walls count as filled
    for (int c = 0; c < BOARD_COLS; c++) {
      row_changes += at(c, r) != last;
      last = at(c, r);
    }
    row_changes += !last;
  }
  for (int c = 0; c < BOARD_COLS; c++) {
    bool last = false, covered = false;
    for (int r = 0; r < BOARD_ROWS; r++) {
      col_changes += at(c, r) != last;
      last = at(c, r);
      covered |= last;
      holes += covered && !last;
    }
    col_changes += !last;  // the floor counts as filled
    int depth = 0;
    for (int r = 0; r < BOARD_ROWS && c != well_col; r++) {
      bool left = c == 0 || at(c - 1, r), right = c == BOARD_COLS - 1 || at(c + 1, r);
      if (!at(c, r) && left && right) wells += ++depth;
      else if (at(c, r)) break;
      else depth = 0;
    }
  }
  // Keeping a column free pays only when the bar goes down it for several rows at once.
  double keep = in_well ? (cleared >= 3 ? 50.0 : -30.0) : 0.0;
  return keep - landing + cleared * used - row_changes - col_changes - 4.0 * holes - wells;
}

static int plan_piece = -1;  // the piece the plan was made for
static int pieces_seen = 0;  // pieces that have come up so far
static int want_slot = 0, want_col = 0, turns_left = 0, shifts_left = 0;
static SDLKey turn_key = SDLK_RETURN;  // one way round for the whole piece

// Quarter turns from slot to want by one key, the alias rule applied at each; 9 if never.
static int turns_to(int kind, int slot, int want, int step) {
  for (int n = 0; n < 5; n++, slot = resolve_slot(kind, (slot + step) % ROTATIONS))
    if (slot == want) return n;
  return 9;
}

static void make_plan() {
  double best = -1e19;
  want_slot = cur_rot;
  want_col = cur_col;
  for (int slot = 0; slot < ROTATIONS; slot++) {
    if (piece_shapes[cur_kind][slot].width == 0) continue;
    for (int col = 0; col < BOARD_COLS; col++) {
      double v = score_after(board, cur_kind, slot, col);
      if (v > best) {
        best = v;
        want_slot = slot;
        want_col = col;
      }
    }
  }
  int cw = turns_to(cur_kind, cur_rot, want_slot, 1);
  int ccw = turns_to(cur_kind, cur_rot, want_slot, 3);
  turn_key = cw < ccw || (cw == ccw && chance(500)) ? SDLK_RETURN : SDLK_UP;
  turns_left = 4;
  shifts_left = 14;
}

// Holds an arrow the way SDL delivers it: one key-down, repeat events while the game keeps
// a repeat timer, then the key-up. Decided one event at a time, since the game may stop it.
static SDLKey held = SDLK_UNKNOWN;

static SDL_Event planner_event() {
  if (held != SDLK_UNKNOWN) {
    int dir = held == SDLK_LEFT ? -1 : 1;
    if (repeat_timer != nullptr && cur_col != want_col && shifts_left-- > 0)
      return user(dir < 0 ? EV_REPEAT_LEFT : EV_REPEAT_RIGHT);
    SDL_Event e = up(held);
    held = SDLK_UNKNOWN;
    return e;
  }
  if (chance(noise)) return noise_event();
  if (plan_piece != pieces_seen) {
    plan_piece = pieces_seen;
    make_plan();
  }
  if (lines >= line_cap) return chance(800) ? down(SDLK_SPACE) : user(EV_DROP);
  if (chance(60)) return user(EV_DROP);  // gravity goes on while the player thinks
  if (cur_rot != want_slot && turns_left-- > 0) return down(turn_key);
  if (cur_col != want_col && shifts_left-- > 0) {
    int right = (want_col - cur_col + BOARD_COLS) % BOARD_COLS;
    bool go_right = wrap_mode ? right <= BOARD_COLS / 2 : want_col > cur_col;
    SDLKey k = go_right ? SDLK_RIGHT : SDLK_LEFT;
    if (chance(500)) {
      held = k;
      return down(k);
    }
    pending.push_back(up(k));
    return down(k);
  }
  if (chance(700)) return down(SDLK_SPACE);
  return chance(500) ? down(SDLK_DOWN) : user(EV_DROP);
}

// ---- Presses at random, weighted roughly as a restless player's.

static SDL_Event random_event() {
  int r = below(1000);
  if (r < 250) return user(EV_DROP);
  if (r < 340) return down(SDLK_LEFT);
  if (r < 430) return down(SDLK_RIGHT);
  if (r < 490) return up(SDLK_LEFT);
  if (r < 550) return up(SDLK_RIGHT);
  if (r < 610) return down(SDLK_RETURN);
  if (r < 670) return down(SDLK_UP);
  if (r < 750) return down(SDLK_DOWN);
  if (r < 765) return down(SDLK_SPACE);
  if (r < 825) return user(EV_REPEAT_LEFT);
  if (r < 885) return user(EV_REPEAT_RIGHT);
  if (r < 900) return down(SDLK_w);
  return noise_event();
}

static SDL_Event dump_event() {
  int r = below(1000);
  if (r < 750) return down(SDLK_SPACE);
  if (r < 800) return down(SDLK_LEFT);
  if (r < 850) return down(SDLK_RIGHT);
  if (r < 900) return down(SDLK_RETURN);
  return noise_event();
}

// Between games: a little fumbling, sometimes the wrap switch, then Return or Space.
static void pick_style() {
  if (mix == stream_mix::quick) {
    // A few rows first, so that every game also makes and drops layers for removed rows.
    game_style = below(4) ? style::planner : style::dump;
    noise = 20;
    well_col = -1;
    line_cap = 1 + below(6);
    return;
  }
  int r = below(100);
  if (r < 45) {
    game_style = style::random_keys;
  } else {
    game_style = style::planner;
    noise = r < 80 ? 20 : 150;
    well_col = below(3) == 0 ? below(BOARD_COLS) : -1;
    int c = below(100);
    line_cap = c < 70 ? 10 + below(50) : c < 94 ? 100 + below(60) : 305 + below(40);
  }
}

static SDL_Event idle_event() {
  if (chance(250)) return noise_event();
  if (chance(150)) return down(SDLK_w);
  pick_style();
  return down(chance(500) ? SDLK_RETURN : SDLK_SPACE);
}

void stream_seed(uint64_t seed, stream_mix m) {
  state_bits = seed;
  mix = m;
  pending.clear();
  held = SDLK_UNKNOWN;
}

void stream_game_over() { held = SDLK_UNKNOWN; }

void stream_new_piece() { pieces_seen++; }

SDL_Event stream_next() {
  if (!pending.empty()) {
    SDL_Event e = pending.front();
    pending.erase(pending.begin());
    return e;
  }
  if (!playing) return idle_event();
  switch (game_style) {
    case style::planner: return planner_event();
    case style::dump: return dump_event();
    default: return random_event();
  }
}

const char *stream_style() {
  switch (game_style) {
    case style::planner: return "planner";
    case style::dump: return "dump";
    default: return "random";
  }
}

static const char *key_name(SDLKey k) {
  switch (k) {
    case SDLK_RETURN: return "Return";
    case SDLK_SPACE: return "Space";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_w: return "w";
    case SDLK_q: return "q";
    default: return nullptr;
  }
}

std::string describe_event(const SDL_Event &e) {
  char text[96];
  if (e.type == SDL_USEREVENT) {
    snprintf(text, sizeof text, "user code %d", e.user.code);
  } else {
    const char *name = key_name(e.key.keysym.sym);
    char other[16];
    snprintf(other, sizeof other, "sym %d", static_cast<int>(e.key.keysym.sym));
    snprintf(text, sizeof text, "key-%s %s mod 0x%x", e.type == SDL_KEYDOWN ? "down" : "up",
             name ? name : other, static_cast<unsigned>(e.key.keysym.mod));
  }
  return text;
}
