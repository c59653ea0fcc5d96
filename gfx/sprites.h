// sprites.h -- one ready-made picture per piece kind and rotation slot.
#pragma once

// Loads blocks.png into block_tiles and builds piece_sprites: a colour-keyed surface per shape
// slot, the named slot's pointer in every alias slot. Called once by start_up. On failure
// prints its line and ends the process with status 1.
void build_piece_sprites();
