// timers_test.cpp -- the timer functions called directly: the event each pushes, the period
// each returns, and starting and stopping the auto-repeat.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/timers.h"
#include "game/state.h"
#include "support/fixture.h"

namespace {

// Every event waiting in SDL's queue, taken out.
std::vector<SDL_Event> take_events() {
  std::vector<SDL_Event> out;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) out.push_back(e);
  return out;
}

void expect_one_user_event(int code, const char *what) {
  std::vector<SDL_Event> events = take_events();
  ASSERT_EQ(events.size(), 1u) << what;
  EXPECT_EQ(events[0].type, SDL_USEREVENT) << what;
  EXPECT_EQ(events[0].user.code, code) << what;
  EXPECT_EQ(events[0].user.data1, nullptr) << what;
  EXPECT_EQ(events[0].user.data2, nullptr) << what;
}

// The two records as start-up leaves them: other tests in this process may have spoilt them.
void restore_event_records() {
  memset(&drop_event, 0, sizeof drop_event);
  drop_event.type = SDL_USEREVENT;
  drop_event.user.code = EV_DROP;
  memset(&repeat_event, 0, sizeof repeat_event);
  repeat_event.type = SDL_USEREVENT;
}

}  // namespace

TEST(Timers, GravityTickPushesOneDropAndReturnsThePeriod) {
  reset_game_state();  // no timer runs, the queue is empty
  restore_event_records();
  for (int32_t period : {500, 425, 1, 0}) {
    SCOPED_TRACE(testing::Message() << "drop_interval " << period);
    drop_interval.store(period);
    take_events();
    // The arguments are the running period and the user pointer; neither is used.
    EXPECT_EQ(gravity_tick(777, nullptr), static_cast<Uint32>(period));
    expect_one_user_event(EV_DROP, "after gravity_tick");
  }
  drop_interval.store(0);
}

TEST(Timers, RepeatTickPushesTheCurrentCode) {
  reset_game_state();
  restore_event_records();
  for (int code : {EV_REPEAT_LEFT, EV_REPEAT_RIGHT, EV_REPEAT_LEFT}) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    repeat_code().store(code);
    take_events();
    EXPECT_EQ(repeat_tick(REPEAT_DELAY, nullptr), 35u);
    expect_one_user_event(code, "after repeat_tick");
  }
  repeat_code().store(0);
}

TEST(Timers, StartAndStopRepeat) {
  reset_game_state();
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
  repeat_code().store(0);
  take_events();
}
