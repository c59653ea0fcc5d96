// event_wait_test.cpp -- what ends the event loop's wait: an event already queued, each timer
// function's push from another thread, a real gravity timer, and the signal SDL turns into
// SDL_QUIT, arriving on a thread other than the waiting one. Under the dummy driver the wait
// sleeps on the timers' wake-up alone, so a push that forgot to wake it would leave it asleep.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include "sys/timers.h"
#include "game/state.h"
#include "support/fixture.h"
#include "sys/event_wait.h"

namespace {

using EventWait = game_test;

// Runs wait_for_event while `cause` runs on a thread of its own. A wait that never ends would
// hang the test program: after 20 s it is ended with the case's name instead.
void wait_while(const char *what, const std::function<void()> &cause) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
      printf("wait_for_event did not return: %s\n", what);
      fflush(stdout);
      std::_Exit(1);
    }
  });
  std::thread causer(cause);
  wait_for_event();
  causer.join();
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
}

void pause_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

}  // namespace

TEST_F(EventWait, EachCauseEndsTheWaitWithItsEventQueued) {
  struct cause {
    const char *what;
    std::function<void()> run;  // on another thread, while the main thread waits
    Uint8 type;
    int code;                   // of a user event
  };
  repeat_code().store(EV_REPEAT_RIGHT);
  const std::vector<cause> causes = {
      {"gravity_tick on another thread", [] { pause_a_little(); gravity_tick(500, nullptr); },
       SDL_USEREVENT, EV_DROP},
      {"repeat_tick on another thread", [] { pause_a_little(); repeat_tick(35, nullptr); },
       SDL_USEREVENT, EV_REPEAT_RIGHT},
      {"the gravity timer, on SDL's timer thread", [] { start_gravity(); }, SDL_USEREVENT,
       EV_DROP},
  };
  for (const cause &c : causes) {
    SCOPED_TRACE(c.what);
    drain_events();
    drop_interval.store(20);
    wait_while(c.what, c.run);
    stop_gravity();
    std::vector<SDL_Event> events = drain_events();
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.type);
    EXPECT_EQ(events[0].user.code, c.code);
  }
}

TEST_F(EventWait, AnEventAlreadyQueuedEndsItAtOnce) {
  SDL_Event pushed = {};
  pushed.type = SDL_USEREVENT;
  pushed.user.code = 77;
  ASSERT_EQ(SDL_PushEvent(&pushed), 0);
  wait_while("an event pushed before the wait", [] {});
  std::vector<SDL_Event> events = drain_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].user.code, 77);
}

#ifndef _WIN32
// SIGTERM ends the game as closing its window does: SDL's handler queues SDL_QUIT, wherever
// the signal lands. Sent here to a thread that is not waiting.
TEST_F(EventWait, SigtermOnAnotherThreadEndsItWithQuit) {
  struct sigaction current;
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
  if (current.sa_handler == SIG_DFL) GTEST_SKIP() << "this SDL installs no SIGTERM handler";
  drain_events();
  wait_while("SIGTERM on another thread", [] {
    pause_a_little();
    pthread_kill(pthread_self(), SIGTERM);
  });
  std::vector<SDL_Event> events = drain_events();
  ASSERT_GE(events.size(), 1u);
  EXPECT_EQ(events[0].type, SDL_QUIT);
}
#endif
