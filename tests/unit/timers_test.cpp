// timers_test.cpp -- the timer functions called directly: the event each pushes, the period
// each returns, and starting and stopping the auto-repeat.
#include <gtest/gtest.h>

#include <vector>

#include "game/state.h"
#include "support/fixture.h"
#include "sys/timers.h"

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

}  // namespace

TEST_F(Timers, GravityTickPushesOneDropAndReturnsThePeriod) {
  // The fixture leaves no timer running, the queue empty and the event records fresh.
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
