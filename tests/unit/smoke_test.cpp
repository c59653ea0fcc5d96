/*
 * Locks a standing bar into a one-cell gap, expecting one completed line.
 */
#include "support/fixture.h"
#include "game/state.h"
#include "game/drop.h"

TEST(Smoke, FixtureGameLocks) {
  start_fixture_game({"####.#####"}, 0, 0, 4, 16, 1);
  drop_step();
  expect_layer_invariants();
  EXPECT_EQ(lines, 1) << board_text();
  end_fixture_game();
}
