// stream.h -- the soak's input: a seeded stream of key and timer events, played like a person.
//
// Each event is chosen from the seed and the game state the previous events left, so a seed
// gives the same stream every time. Timer events SDL posts are never part of it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// How the games of a run are played.
enum class stream_mix {
  mixed,  // random presses, a planning player with noise, long games past the last speed-up
  quick,  // mostly Space: many short games, for the leak run
};

void stream_seed(uint64_t seed, stream_mix mix);

// The next event to hand to dispatch_event, given the state the last one left.
SDL_Event stream_next();

// Called once a game has ended: a held arrow is let go with the game.
void stream_game_over();

// Called when a new piece has come up (a game started or a piece locked): the player plans anew.
void stream_new_piece();

// "key-down Left [shift]", "user code 2": what a failure report prints.
std::string describe_event(const SDL_Event &event);

// The style of the game in progress, for the summary.
const char *stream_style();
