// soak.cpp -- plays a seeded stream of events through the input dispatch and checks, after
// every event, the rules of the game and the picture of the well.
//
//   soak [--seed N] [--events N] [--games N] [--quick]
//
// --events ends the run after that many events, --games after that many games have ended
// (whichever comes first); --quick plays mostly Space, for many short games (the leak run).
// A failure prints the seed, the event that broke the rule, the events before it and the
// board, and ends with status 1; the same arguments replay the same run.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/input.h"
#include "game/board.h"
#include "game/drop.h"
#include "game/pieces.h"
#include "game/state.h"
#include "soak/oracle.h"
#include "soak/stream.h"
#include "support/fixture.h"
#include "support/timer_watch.h"

namespace {

struct run_totals {
  long events = 0, games = 0, locks = 0, rows = 0, four_row_clears = 0, seam_pieces = 0;
  long wrap_games[2] = {0, 0};
  long timer_events = 0;  // posted by SDL's timers and thrown away
  int most_lines = 0;
  int fastest = START_INTERVAL;
};

uint64_t seed = 1;
long max_events = 1000000;
long max_games = -1;
bool quick = false;
run_totals totals;
std::deque<std::string> recent;  // the last events, for the failure report

// What one event is checked against: the state just before it.
struct before {
  int playing, lines, cells;
  uint8_t board[BOARD_COLS * BOARD_ROWS];
  uint8_t strip[(SCREEN_H - WELL_H) * SCREEN_W * 2];
};

int taken_cells() {
  int n = 0;
  for (uint8_t v : board) n += v != 0;
  return n;
}

// The strip below the well, raw; the panel may change only when a piece locks.
void copy_strip(uint8_t *out) {
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  for (int y = WELL_H; y < SCREEN_H; y++)
    memcpy(out + (y - WELL_H) * SCREEN_W * 2,
           static_cast<uint8_t *>(screen->pixels) + y * screen->pitch, SCREEN_W * 2);
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}

before take_before() {
  before b;
  b.playing = playing;
  b.lines = lines;
  b.cells = taken_cells();
  memcpy(b.board, board, sizeof board);
  copy_strip(b.strip);
  return b;
}

int32_t interval_for(int cleared) {
  int32_t v = START_INTERVAL;
  for (int i = 0; i < cleared / LINES_PER_LEVEL; i++) v = faster_interval(v);
  return v;
}

[[noreturn]] void fail(const std::vector<std::string> &problems) {
  printf("soak: FAILED at event %ld of seed %llu: %s\n", totals.events,
         static_cast<unsigned long long>(seed), recent.back().c_str());
  for (auto &p : problems) printf("  %s\n", p.c_str());
  printf("events before it, the last one broke the rule:\n");
  for (auto &e : recent) printf("  %s\n", e.c_str());
  printf("board after it (@ the falling piece), playing %d, drop_interval %d:\n%s", playing,
         drop_interval.load(), board_text().c_str());
  printf("replay: soak --seed %llu --events %ld%s\n", static_cast<unsigned long long>(seed),
         totals.events, quick ? " --quick" : "");
  fflush(stdout);
  exit(1);
}

// Down, Space and a gravity event are the only events that may lock the falling piece.
bool may_lock(const SDL_Event &e) {
  if (e.type == SDL_USEREVENT) return e.user.code == EV_DROP;
  return e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_DOWN || e.key.keysym.sym == SDLK_SPACE);
}

// The column at which a repeat event's direction ends the repeat, or -1 for other events.
int repeat_wall(const SDL_Event &e) {
  if (e.type != SDL_USEREVENT) return -1;
  if (e.user.code == EV_REPEAT_LEFT) return 0;
  if (e.user.code == EV_REPEAT_RIGHT) return BOARD_COLS - piece_shapes[cur_kind][cur_rot].width;
  return -1;
}

bool any_full_row() {
  for (int r = 0; r < BOARD_ROWS; r++)
    if (row_full(r)) return true;
  return false;
}

// Everything that must hold after each event. Returns the broken rules.
std::vector<std::string> check(const SDL_Event &event, const before &b, bool started_once) {
  std::vector<std::string> bad;
  auto need = [&](bool ok, const std::string &what) {
    if (!ok) bad.push_back(what);
  };
  char text[200];

  // The falling piece.
  bool slot_ok = cur_kind >= 0 && cur_kind < PIECE_KINDS && cur_rot >= 0 && cur_rot < ROTATIONS &&
                 piece_shapes[cur_kind][cur_rot].width != 0;
  need(slot_ok, "cur_kind/cur_rot do not name a shape slot");
  if (!slot_ok) return bad;  // everything below reads the catalogue through them
  need(cur_col >= 0 && cur_col < BOARD_COLS, "cur_col outside 0 to 9");
  need(cur_row >= 0 && cur_row + piece_shapes[cur_kind][cur_rot].height <= BOARD_ROWS,
       "cur_row puts the piece outside the well");
  need(playing == 0 || playing == 1, "playing is neither 0 nor 1");
  if (playing)
    need(piece_fits(cur_kind, cur_rot, cur_col, cur_row), "the falling piece does not fit there");
  need(!any_full_row(), "a full row is left in the board");

  // Counters.
  if (started_once) {
    snprintf(text, sizeof text, "drop_interval %d, but %d lines give %d", drop_interval.load(),
             lines, interval_for(lines));
    need(drop_interval.load() == interval_for(lines), text);
  }

  // What one event may do to the board: lock one piece (four cells in, ten out per row).
  bool new_game = !b.playing && playing;
  bool board_changed = memcmp(b.board, board, sizeof board) != 0;
  int cells = taken_cells();
  if (new_game) {
    need(cells == 0 && lines == 0 && cur_row == 0, "a new game does not start on an empty board");
  } else if (board_changed) {
    int gained = lines - b.lines;
    need(b.playing && may_lock(event), "the board changed on an event that cannot lock a piece");
    snprintf(text, sizeof text, "a lock went from %d to %d cells with %d rows cleared", b.cells,
             cells, gained);
    need(gained >= 0 && gained <= 4 && cells == b.cells + 4 - 10 * gained, text);
    need(cur_row == 0, "after a lock the next piece is not at row 0");
  } else {
    need(lines == b.lines, "lines changed without a lock");
    need(b.playing == playing, "the game ended without a lock");
  }
  if (!new_game && playing && (board_changed || b.playing != playing))
    need(cur_col == spawn_column[cur_kind][cur_rot], "the next piece is not at its spawn column");

  // Timers: while a game runs its gravity timer and at most the repeat timer; else none.
  if (playing) {
    need(timer_live(gravity_timer), "the game runs without its gravity timer");
    need(repeat_timer == nullptr || timer_live(repeat_timer), "repeat_timer names no live timer");
    snprintf(text, sizeof text, "%zu timers live during a game, expected %d",
             live_timer_count(), repeat_timer ? 2 : 1);
    need(live_timer_count() == (repeat_timer ? 2u : 1u), text);
  } else {
    need(repeat_timer == nullptr, "a repeat timer is set while no game is in progress");
    snprintf(text, sizeof text, "%zu timers still live while no game is in progress",
             live_timer_count());
    need(live_timer_count() == 0, text);
  }
  // The repeat ends on an arrow's key-up, at the wall it runs to, and when the piece locks.
  if (event.type == SDL_KEYUP &&
      (event.key.keysym.sym == SDLK_LEFT || event.key.keysym.sym == SDLK_RIGHT))
    need(repeat_timer == nullptr, "the repeat timer runs on after an arrow's key-up");
  if (playing && b.playing && cur_col == repeat_wall(event))
    need(repeat_timer == nullptr, "the repeat timer runs on at the wall");
  bool locked = board_changed && !new_game;
  if (locked) need(repeat_timer == nullptr, "the repeat timer runs on after a lock");
  snprintf(text, sizeof text, "%zu removals of timers that were not running", stray_removals());
  need(stray_removals() == 0, text);

  // The panel changes only at a lock; a new game leaves the strip as the last game left it.
  uint8_t strip[sizeof b.strip];
  copy_strip(strip);
  if (!locked) need(memcmp(strip, b.strip, sizeof strip) == 0, "the strip changed without a lock");

  // Pictures. Between games the screen keeps the last game's picture, which stays expected.
  if (playing) {
    oracle_follow_board();
    std::string why = check_settled_layer();
    if (!why.empty()) bad.push_back(why);
    why = check_board_image();
    if (!why.empty()) bad.push_back(why);
    oracle_expect_well();
  } else {
    need(settled_layer == nullptr && board_image == nullptr, "game layers exist between games");
    if (b.playing) {
      oracle_follow_board();
      oracle_expect_well();  // the piece that did not fit, over the stack
    }
  }
  std::string why = check_screen_well();
  if (!why.empty()) bad.push_back(why);
  return bad;
}

void note_totals(const before &b) {
  bool locked = b.playing && memcmp(b.board, board, sizeof board) != 0;
  if (locked || (!b.playing && playing)) stream_new_piece();
  if (locked) {
    totals.locks++;
    int gained = lines - b.lines;
    totals.rows += gained;
    totals.four_row_clears += gained == 4;
    if (lines > totals.most_lines) totals.most_lines = lines;
    if (drop_interval.load() < totals.fastest) totals.fastest = drop_interval.load();
  }
  if (playing && cur_col + piece_shapes[cur_kind][cur_rot].width > BOARD_COLS) totals.seam_pieces++;
  if (!b.playing && playing) totals.wrap_games[wrap_mode ? 1 : 0]++;
  if (b.playing && !playing) {
    totals.games++;
    stream_game_over();
  }
}

long drain_timer_events() { return static_cast<long>(drain_events().size()); }

void usage() {
  fprintf(stderr, "usage: soak [--seed N] [--events N] [--games N] [--quick]\n");
  exit(2);
}

void read_args(int argc, char **argv) {
  bool seeded = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> long long {
      if (i + 1 >= argc) usage();
      char *end = nullptr;
      long long v = strtoll(argv[++i], &end, 10);
      if (*end != '\0' || v < 0) usage();
      return v;
    };
    if (a == "--seed") {
      seed = static_cast<uint64_t>(value());
      seeded = true;
    } else if (a == "--events") {
      max_events = static_cast<long>(value());
    } else if (a == "--games") {
      max_games = static_cast<long>(value());
    } else if (a == "--quick") {
      quick = true;
    } else {
      usage();
    }
  }
  if (!seeded) seed = static_cast<uint64_t>(time(nullptr));
  // --games alone means: as many events as those games take.
  if (max_games >= 0 && max_events == 1000000) max_events = -1;
}

}  // namespace

int main(int argc, char **argv) {
  read_args(argc, argv);
  printf("soak: seed %llu, %s%ld events, %s%ld games%s\n", static_cast<unsigned long long>(seed),
         max_events < 0 ? "unlimited " : "", max_events < 0 ? 0 : max_events,
         max_games < 0 ? "unlimited " : "", max_games < 0 ? 0 : max_games,
         quick ? ", quick games" : "");
  fflush(stdout);
  ensure_sdl();
  if (screen == nullptr || background == nullptr || block_tiles == nullptr) {
    printf("soak: start-up did not give screen, background and tiles\n");
    return 1;
  }
  srand(static_cast<unsigned>(seed));  // the game's pieces come from rand()
  stream_seed(seed, quick ? stream_mix::quick : stream_mix::mixed);
  oracle_init();
  oracle_follow_board();
  oracle_expect_no_piece();  // before the first game: the empty well

  auto t0 = std::chrono::steady_clock::now();
  bool started_once = false;
  while ((max_events < 0 || totals.events < max_events) &&
         (max_games < 0 || totals.games < max_games)) {
    SDL_Event event = stream_next();
    before b = take_before();
    recent.push_back(describe_event(event) + (playing ? "" : " (no game)"));
    if (recent.size() > 24) recent.pop_front();
    totals.events++;
    dispatch_event(&event);
    if (playing) started_once = true;
    std::vector<std::string> bad = check(event, b, started_once);
    if (!bad.empty()) fail(bad);
    note_totals(b);
    if ((totals.events & 31) == 0) totals.timer_events += drain_timer_events();
  }
  totals.timer_events += drain_timer_events();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  printf("soak: ok, seed %llu: %ld events, %ld games over (%ld started in wrap mode, %ld "
         "walled), %ld locks, %ld rows (%ld four at once), best game %d rows, shortest period "
         "%d ms, %ld events with a piece across the seam, %ld timer events discarded, %zu "
         "removals of a timer SDL had ended, %.1f s\n",
         static_cast<unsigned long long>(seed), totals.events, totals.games, totals.wrap_games[1],
         totals.wrap_games[0], totals.locks, totals.rows, totals.four_row_clears, totals.most_lines,
         totals.fastest, totals.seam_pieces, totals.timer_events, refused_removals(), secs);
  // End any game still running, so the leak check at exit sees only what a game leaves behind.
  if (playing) end_fixture_game();
  return 0;
}
