// new_game.h -- starting a game.
#pragma once

#include <cstdint>

// Places the first piece of a game from one value of rand(): kind (r * 42719) mod 7 on the
// wrapping 32-bit product, slot r mod 4 after the alias rule. Draws nothing.
void choose_first_piece(uint32_t r);

// Clears the board, shows the empty well, makes both game layers, shows the first piece,
// resets the counters and starts the gravity timer. Needs playing 0 and no live layers.
// Leaves the strip below the well alone. Called by the input dispatch.
void new_game();
