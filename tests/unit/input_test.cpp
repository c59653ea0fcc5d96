// input_test.cpp -- the input dispatch fed with SDL event records: the key table in and
// between games, the auto-repeat driven by posting its events by hand, the periods of the
// timers the keys start and the screen updates of a hard drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/input.h"
#include "game/drop.h"
#include "game/moves.h"
#include "game/pieces.h"
#include "game/state.h"
#include "support/fixture.h"
#include "support/timer_watch.h"
#include "support/update_watch.h"
#include "sys/timers.h"

namespace {

using Input = game_test;

void press(SDLKey key, SDLMod mod = KMOD_NONE) {
  SDL_Event e = key_event(SDL_KEYDOWN, key, mod);
  dispatch_event(&e);
}

void release(SDLKey key) {
  SDL_Event e = key_event(SDL_KEYUP, key);
  dispatch_event(&e);
}

void post(int code) {
  SDL_Event e = user_event(code);
  dispatch_event(&e);
}

const SDLMod modifiers[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_RCTRL, KMOD_CAPS,
                            static_cast<SDLMod>(KMOD_LSHIFT | KMOD_LCTRL | KMOD_CAPS)};

// What a key can change, for comparing the outcome of a key with that of an operation.
struct view {
  int kind, rot, col, row, playing, wrap, lines;
  std::vector<uint8_t> cells;
  std::vector<Uint32> pixels;
  bool operator==(const view &) const = default;
};

view look() {
  return {cur_kind, cur_rot, cur_col, cur_row, playing, wrap_mode, lines,
          std::vector<uint8_t>(board, board + sizeof board), snapshot(screen)};
}

std::string rect_text(const SDL_Rect &r) {
  return "x " + std::to_string(r.x) + " y " + std::to_string(r.y) + " w " + std::to_string(r.w) +
         " h " + std::to_string(r.h);
}

std::string describe(const view &v) {
  std::ostringstream out;
  out << "kind " << v.kind << " slot " << v.rot << " col " << v.col << " row " << v.row
      << " playing " << v.playing << " wrap " << v.wrap << " lines " << v.lines;
  return out.str();
}

}  // namespace

TEST_F(Input, KeysBetweenGames) {
  struct { SDLKey key; bool starts; bool toggles_wrap; } table[] = {
      {SDLK_RETURN, true, false}, {SDLK_SPACE, true, false}, {SDLK_w, false, true},
      {SDLK_LEFT, false, false},  {SDLK_RIGHT, false, false}, {SDLK_UP, false, false},
      {SDLK_DOWN, false, false},  {SDLK_a, false, false},     {SDLK_KP_ENTER, false, false},
      {SDLK_ESCAPE, false, false},
  };
  for (auto t : table) {
    for (SDLMod mod : modifiers) {
      SCOPED_TRACE(testing::Message() << SDL_GetKeyName(t.key) << " with modifiers " << mod);
      reset_game_state();
      cur_kind = 2, cur_rot = 1, cur_col = 7, cur_row = 11;  // the last game's piece
      view before = look();
      press(t.key, mod);
      if (t.starts) {
        EXPECT_EQ(playing, 1);
        EXPECT_NE(board_image, nullptr);
        EXPECT_NE(settled_layer, nullptr);
        EXPECT_NE(gravity_timer, nullptr);
        EXPECT_EQ(cur_row, 0);
        EXPECT_EQ(wrap_mode, 1);
      } else if (t.toggles_wrap) {
        EXPECT_EQ(wrap_mode, 0);
        before.wrap = 0;
        EXPECT_TRUE(look() == before) << "w did more than switch wrap mode";
        press(t.key, mod);
        EXPECT_EQ(wrap_mode, 1);
      } else {
        view after = look();
        EXPECT_TRUE(after == before) << describe(after) << ", was " << describe(before);
        EXPECT_EQ(repeat_timer, nullptr);
        EXPECT_EQ(board_image, nullptr);
      }
    }
  }
}

TEST_F(Input, TimerEventsAndKeyUpsBetweenGames) {
  cur_col = 9;
  view before = look();
  for (int code : {EV_DROP, EV_REPEAT_LEFT, EV_REPEAT_RIGHT, 0, 9}) post(code);
  release(SDLK_LEFT);
  release(SDLK_RIGHT);
  EXPECT_TRUE(look() == before) << describe(look());
  EXPECT_EQ(repeat_timer, nullptr);
  EXPECT_EQ(settled_layer, nullptr);
}

TEST_F(Input, KeysDuringAGame) {
  struct { SDLKey key; void (*op)(); } table[] = {
      {SDLK_RETURN, rotate_cw}, {SDLK_SPACE, hard_drop}, {SDLK_UP, rotate_ccw},
      {SDLK_DOWN, [] { drop_step(); }}, {SDLK_LEFT, move_left},  {SDLK_RIGHT, move_right},
      {SDLK_w, nullptr},        {SDLK_a, nullptr},       {SDLK_KP_ENTER, nullptr},
  };
  // Kind 1 at (4, 5): each operation leaves a different piece or board.
  const std::vector<std::string> rows = {"##.....###"};
  const unsigned seed = 8;
  for (auto t : table) {
    for (SDLMod mod : modifiers) {
      SCOPED_TRACE(testing::Message() << SDL_GetKeyName(t.key) << " with modifiers " << mod
                                      << ", seed " << seed);
      start_fixture_game(rows, 1, 0, 4, 5, 1);
      srand(seed);
      if (t.op) t.op();
      view expected = look();

      start_fixture_game(rows, 1, 0, 4, 5, 1);
      srand(seed);
      press(t.key, mod);
      view after = look();
      EXPECT_TRUE(after == expected) << describe(after) << ", expected " << describe(expected);
    }
  }
}

namespace {

struct step {
  enum { DOWN, UP, TICK } what;
  int arg;         // key symbol or user event code
  int col;         // cur_col afterwards
  bool repeating;  // a repeat timer runs afterwards
  int code;        // code of repeat_event afterwards
};

step down(SDLKey k, int col, bool rep, int code) { return {step::DOWN, k, col, rep, code}; }
step up(SDLKey k, int col, bool rep, int code) { return {step::UP, k, col, rep, code}; }
step tick(int c, int col, bool rep, int code) { return {step::TICK, c, col, rep, code}; }

constexpr int NONE = 0, LEFT = EV_REPEAT_LEFT, RIGHT = EV_REPEAT_RIGHT;

// A held key: the press, then repeat steps from `from` by `dir` until `to`, where it ends.
std::vector<step> held(SDLKey key, int code, int first, int dir, int to) {
  std::vector<step> out = {down(key, first, true, code)};
  for (int col = (first + dir + 10) % 10; col != to; col = (col + dir + 10) % 10)
    out.push_back(tick(code, col, true, code));
  out.push_back(tick(code, to, false, code));
  return out;
}

std::vector<step> operator+(std::vector<step> a, const std::vector<step> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct repeat_case {
  const char *name;
  std::vector<std::string> rows;
  int kind, slot, col, row, wrap;
  std::vector<step> steps;
};

std::vector<repeat_case> repeat_cases() {
  const SDLKey l = SDLK_LEFT, r = SDLK_RIGHT;
  std::vector<repeat_case> cases = {
      {"left at column 1: to column 0, no repeat", {}, 0, 0, 1, 5, 0, {down(l, 0, false, NONE)}},
      {"left at column 2: the first repeat step reaches column 0 and ends it", {}, 0, 0, 2, 5, 0,
       {down(l, 1, true, LEFT), tick(LEFT, 0, false, LEFT)}},
      {"wrap, width 3 at column 0 held left: to 9, then back to 0", {}, 3, 0, 0, 5, 1,
       held(l, LEFT, 9, -1, 0)},
      {"wrap, width 3 at column 7 pressed right three times, then held", {}, 3, 0, 7, 5, 1,
       std::vector<step>{down(r, 8, false, NONE), up(r, 8, false, NONE),
                         down(r, 9, false, NONE), up(r, 9, false, NONE)} +
           held(r, RIGHT, 0, 1, 7)},
      {"wrap, width 1 at column 9 held right: to 0, then back to 9", {}, 0, 0, 9, 5, 1,
       held(r, RIGHT, 0, 1, 9)},
      {"right at the right wall without wrap: no move, no repeat", {}, 3, 0, 7, 5, 0,
       {down(r, 7, false, NONE)}},
      {"right while a left repeat runs turns it right", {}, 0, 0, 5, 5, 0,
       {down(l, 4, true, LEFT), down(r, 5, true, RIGHT), tick(RIGHT, 6, true, RIGHT),
        up(l, 6, false, RIGHT)}},
      {"a left press that leaves the piece at column 0 keeps the right repeat", {}, 0, 0, 0, 5,
       0,
       {down(r, 1, true, RIGHT), down(l, 0, true, RIGHT), tick(RIGHT, 1, true, RIGHT),
        up(r, 1, false, RIGHT)}},
      {"key-up of the other arrow ends a left repeat; only arrow key-ups do", {}, 0, 0, 5, 5, 0,
       {down(l, 4, true, LEFT), up(r, 4, false, LEFT), down(l, 3, true, LEFT),
        up(SDLK_DOWN, 3, true, LEFT), up(SDLK_a, 3, true, LEFT), up(l, 3, false, LEFT)}},
      {"blocked by a settled cell: repeat steps that do not move go on",
       well({{5, "..#......."}}), 0, 0, 3, 5, 0,
       {down(l, 3, true, LEFT), tick(LEFT, 3, true, LEFT), tick(LEFT, 3, true, LEFT),
        up(l, 3, false, LEFT)}},
      {"other codes during a repeat do nothing", {}, 0, 0, 5, 5, 0,
       {down(r, 6, true, RIGHT), tick(0, 6, true, RIGHT), tick(7, 6, true, RIGHT),
        up(r, 6, false, RIGHT)}},
  };
  // A turn during a right repeat in wrap mode: the lying bar at 7 is past 10 - 4, so the
  // repeat carries it across the seam until column 6.
  std::vector<step> turn = {down(r, 6, true, RIGHT), tick(RIGHT, 7, true, RIGHT),
                            down(SDLK_RETURN, 7, true, RIGHT)};
  for (int col : {8, 9, 0, 1, 2, 3, 4, 5}) turn.push_back(tick(RIGHT, col, true, RIGHT));
  turn.push_back(tick(RIGHT, 6, false, RIGHT));
  cases.push_back({"wrap, a turn during a right repeat carries it across the seam", {}, 0, 0, 5,
                   5, 1, turn});
  return cases;
}

const char *step_text(const step &s) {
  static char text[64];
  if (s.what == step::TICK) {
    snprintf(text, sizeof text, "repeat event %d", s.arg);
  } else {
    snprintf(text, sizeof text, "%s %s", SDL_GetKeyName(static_cast<SDLKey>(s.arg)),
             s.what == step::DOWN ? "down" : "up");
  }
  return text;
}

}  // namespace

TEST_F(Input, AutoRepeat) {
  for (const repeat_case &t : repeat_cases()) {
    SCOPED_TRACE(t.name);
    start_fixture_game(t.rows, t.kind, t.slot, t.col, t.row, t.wrap);
    SDL_TimerID running = nullptr;
    int n = 0;
    for (const step &s : t.steps) {
      n++;
      size_t starts = timer_starts();
      if (s.what == step::DOWN) press(static_cast<SDLKey>(s.arg));
      else if (s.what == step::UP) release(static_cast<SDLKey>(s.arg));
      else post(s.arg);
      std::string what = std::string("step ") + std::to_string(n) + ", " + step_text(s) + "\n" +
                         board_text();
      EXPECT_EQ(cur_col, s.col) << what;
      EXPECT_EQ(repeat_timer != nullptr, s.repeating) << what;
      EXPECT_EQ(repeat_code().load(), s.code) << what;
      // A repeat that runs on keeps its timer: a second press changes only the direction.
      if (running && repeat_timer) {
        EXPECT_EQ(repeat_timer, running) << "restarted at " << what;
        EXPECT_EQ(timer_starts(), starts) << "a running repeat was started again at " << what;
      }
      running = repeat_timer;
    }
  }
}

TEST_F(Input, ALockStopsTheRepeat) {
  for (bool by_gravity : {false, true}) {
    SCOPED_TRACE(by_gravity ? "lock by a gravity event" : "lock by the Down key");
    srand(6);
    // The standing bar on the floor at column 5: it locks at the next step down.
    start_fixture_game({}, 0, 0, 5, 16, 0);
    press(SDLK_LEFT);
    ASSERT_NE(repeat_timer, nullptr);
    if (by_gravity) post(EV_DROP);
    else press(SDLK_DOWN);
    ASSERT_EQ(playing, 1);
    ASSERT_EQ(cur_row, 0) << "the piece did not lock\n" << board_text();
    EXPECT_EQ(repeat_timer, nullptr);
    EXPECT_EQ(repeat_code().load(), EV_REPEAT_LEFT);
    // A repeat event already queued still makes one move of the new piece, and restarts nothing.
    int col = cur_col;
    post(EV_REPEAT_LEFT);
    EXPECT_EQ(cur_col, col - 1) << board_text();
    EXPECT_EQ(repeat_timer, nullptr);
  }
}

TEST_F(Input, EventsQueuedBeforeGameOverAreIgnoredAndReturnStartsAgain) {
  start_game_one_lock_from_its_end(1, 1);
  post(EV_DROP);
  ASSERT_EQ(playing, 0) << board_text();
  view over = look();
  for (int code : {EV_DROP, EV_DROP, EV_REPEAT_LEFT, EV_REPEAT_RIGHT}) post(code);
  EXPECT_TRUE(look() == over) << describe(look());
  EXPECT_EQ(settled_layer, nullptr);
  // Right after the end, Return starts the next game at once.
  press(SDLK_RETURN);
  EXPECT_EQ(playing, 1);
  EXPECT_NE(settled_layer, nullptr);
  EXPECT_EQ(cur_row, 0);
}

// Every timer the keys start, as SDL is handed it: the first period, then the period its
// function returns when SDL runs it with drop_interval as it is by then. The first gravity
// step of every game comes 500 ms after its start, whatever the game before left in
// drop_interval; a held arrow's first repeat step 400 ms after the press, the later ones 35 ms.
TEST_F(Input, EveryTimerStartsWithItsPeriod) {
  enum before_key { START_UP, GAME_OVER, IN_A_GAME };
  struct period_case {
    const char *situation;
    before_key state;      // what came before the key
    int32_t left_before;   // drop_interval as start-up, the previous game or this game left it
    SDLKey key;            // what starts the timer
    Uint32 first;          // the period SDL_AddTimer is handed
    int32_t at_tick;       // drop_interval when SDL runs the timer function
    Uint32 next;           // the period the function returns
    int code;              // the code of the event it pushes
  } cases[] = {
      {"the first game", START_UP, 0, SDLK_RETURN, 500, 500, 500, EV_DROP},
      {"a game after one that sped up to 306 ms", GAME_OVER, 306, SDLK_SPACE, 500, 425, 425,
       EV_DROP},
      {"a game after one whose gravity reached 0", GAME_OVER, 0, SDLK_RETURN, 500, 0, 0, EV_DROP},
      {"Left pressed during a game", IN_A_GAME, 361, SDLK_LEFT, 400, 361, 35, EV_REPEAT_LEFT},
      {"Right pressed during a game", IN_A_GAME, 361, SDLK_RIGHT, 400, 361, 35, EV_REPEAT_RIGHT},
  };
  for (const period_case &c : cases) {
    SCOPED_TRACE(c.situation);
    reset_game_state();  // as start-up leaves it
    if (c.state == GAME_OVER) {
      start_game_one_lock_from_its_end(0, 21);
      drop_interval.store(c.left_before);
      drop_step();
      ASSERT_EQ(playing, 0) << board_text();
    } else if (c.state == IN_A_GAME) {
      // The standing bar in the middle of an empty well: room on either side.
      start_fixture_game({}, 0, 0, 5, 5, 0);
    }
    drop_interval.store(c.left_before);
    size_t before = timer_starts();

    press(c.key);

    ASSERT_EQ(timer_starts(), before + 1) << "one timer start expected";
    const timer_start &t = timer_start_log().back();
    EXPECT_EQ(t.interval, c.first) << "first period";
    EXPECT_EQ(t.param, nullptr);
    ASSERT_NE(t.callback, nullptr);
    drain_events();
    drop_interval.store(c.at_tick);
    EXPECT_EQ(t.callback(t.interval, t.param), c.next) << "next period";
    std::vector<SDL_Event> pushed = drain_events();
    ASSERT_EQ(pushed.size(), 1u) << "events pushed by the timer function";
    EXPECT_EQ(pushed[0].type, SDL_USEREVENT);
    EXPECT_EQ(pushed[0].user.code, c.code);
  }
}

// Space during a game is a run of one-row drops, each shown as it happens: one screen update
// per row fallen, each the window around the piece at its new row, then the whole window for
// the next piece.
TEST_F(Input, SpaceShowsEveryRowTheHardDropFalls) {
  srand(2);
  // The square at column 3 falls from row 0 to the floor, rows 18 and 19. Its window at row r
  // is columns 2 to 7 and rows r - 1 to r + 4, cut at the floor.
  start_fixture_game({}, 4, 0, 3, 0, 0);
  clear_updates();
  press(SDLK_SPACE);
  ASSERT_EQ(cur_row, 0) << "the square did not lock\n" << board_text();
  EXPECT_EQ(board_rows()[19], "...22.....") << board_text();
  std::vector<std::string> want;
  for (int row = 1; row <= 18; row++)
    want.push_back(rect_text({2 * CELL_SIZE, static_cast<Sint16>((row - 1) * CELL_SIZE),
                              6 * CELL_SIZE,
                              static_cast<Uint16>(std::min(6, 21 - row) * CELL_SIZE)}));
  want.push_back(rect_text({0, 0, 0, 0}));
  std::vector<std::string> got;
  for (const SDL_Rect &r : screen_updates()) got.push_back(rect_text(r));
  EXPECT_EQ(got, want) << "the screen updates of the hard drop";
}
