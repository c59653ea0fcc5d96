// new_game.h -- starting a game.
#pragma once

// Clears the board, makes both game layers, chooses and shows the first piece on the empty
// well, resets the counters and starts the gravity timer. Needs playing 0 and no live layers.
// Leaves the strip below the well alone. Called by the input dispatch.
void new_game();
