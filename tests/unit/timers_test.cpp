// timers_test.cpp -- the timer functions called directly: the event each pushes, the period
// each returns, starting and stopping the auto-repeat, and the period every timer starts with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/input.h"
#include "app/timers.h"
#include "game/drop.h"
#include "game/state.h"
#include "support/fixture.h"
#include "support/timer_watch.h"

namespace {

using Timers = game_test;

void expect_one_user_event(int code, const char *what) {
  std::vector<SDL_Event> events = drain_events();
  ASSERT_EQ(events.size(), 1u) << what;
  EXPECT_EQ(events[0].type, SDL_USEREVENT) << what;
  EXPECT_EQ(events[0].user.code, code) << what;
  EXPECT_EQ(events[0].user.data1, nullptr) << what;
  EXPECT_EQ(events[0].user.data2, nullptr) << what;
}

void press(SDLKey key) {
  SDL_Event e = key_event(SDL_KEYDOWN, key);
  dispatch_event(&e);
}

}  // namespace

TEST_F(Timers, GravityTickPushesOneDropAndReturnsThePeriod) {
  // no timer runs, the queue is empty, the event records are fresh
  for (int32_t period : {500, 425, 1, 0}) {
    SCOPED_TRACE(testing::Message() << "drop_interval " << period);
    drop_interval.store(period);
    drain_events();
    // The arguments are the running period and the user pointer; neither is used.
    EXPECT_EQ(gravity_tick(777, nullptr), static_cast<Uint32>(period));
    expect_one_user_event(EV_DROP, "after gravity_tick");
  }
}

TEST_F(Timers, RepeatTickPushesTheCurrentCode) {
  for (int code : {EV_REPEAT_LEFT, EV_REPEAT_RIGHT, EV_REPEAT_LEFT}) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    repeat_code().store(code);
    drain_events();
    EXPECT_EQ(repeat_tick(REPEAT_DELAY, nullptr), 35u);
    expect_one_user_event(code, "after repeat_tick");
  }
}

TEST_F(Timers, StartAndStopRepeat) {
  repeat_code().store(EV_REPEAT_RIGHT);
  start_repeat();
  SDL_TimerID first = repeat_timer;
  ASSERT_NE(first, nullptr);
  start_repeat();
  EXPECT_EQ(repeat_timer, first) << "a running repeat must keep its timer";

  stop_repeat();
  EXPECT_EQ(repeat_timer, nullptr);
  EXPECT_FALSE(SDL_RemoveTimer(first)) << "stop_repeat left the timer running";
  EXPECT_EQ(repeat_code().load(), EV_REPEAT_RIGHT) << "stopping changed the code";

  stop_repeat();  // none runs: nothing to do
  EXPECT_EQ(repeat_timer, nullptr);
}

// Every timer the game starts, as SDL is handed it: the first period, then the period its
// function returns when SDL runs it with drop_interval as it is by then. The first gravity
// step of every game comes 500 ms after its start, whatever the game before left in
// drop_interval; a held arrow's first repeat step 400 ms after the press, the later ones 35 ms.
TEST_F(Timers, EveryTimerStartsWithItsPeriod) {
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
      // Columns 4 to 6 of row 0 taken: the square's lock ends the game.
      start_fixture_game(well({{0, "....352..."}}), 4, 0, 0, 18, 0);
      drop_interval.store(c.left_before);
      srand(21);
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
    expect_one_user_event(c.code, "after the timer function ran");
  }
}
