// pieces.h -- the piece catalogue: seven kinds, four rotation slots each, and their colours;
// which piece comes, and where it appears.
#pragma once

#include <array>
#include <cstdint>

// One catalogue entry. A shape sits in the top-left corner of its box; an entry whose width
// is 0 is an alias, and its height names the slot that holds the shape.
struct piece_shape {
  int32_t width;      // box width in cells, 1 to 4; 0 marks an alias
  int32_t height;     // box height in cells, 1 to 4; in an alias the slot to use
  int32_t cell_x[4];  // column offset of each cell from the box's left edge
  int32_t cell_y[4];  // row offset of each cell from the box's top edge
};

constexpr int PIECE_KINDS = 7;
constexpr int ROTATIONS = 4;

// Slot r + 1 (after the alias rule) is slot r turned a quarter turn clockwise on screen.
inline constexpr std::array<std::array<piece_shape, ROTATIONS>, PIECE_KINDS> piece_shapes = {{
    {{  // 0: the bar, standing, then lying
        {1, 4, {0, 0, 0, 0}, {0, 1, 2, 3}},
        {4, 1, {0, 1, 2, 3}, {0, 0, 0, 0}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
    }},
    {{  // 1: three in a column with a foot to the right
        {2, 3, {0, 0, 0, 1}, {0, 1, 2, 2}},
        {3, 2, {0, 1, 2, 0}, {0, 0, 0, 1}},
        {2, 3, {0, 1, 1, 1}, {0, 0, 1, 2}},
        {3, 2, {2, 0, 1, 2}, {0, 1, 1, 1}},
    }},
    {{  // 2: the mirror image of kind 1
        {2, 3, {1, 1, 0, 1}, {0, 1, 2, 2}},
        {3, 2, {0, 0, 1, 2}, {0, 1, 1, 1}},
        {2, 3, {0, 1, 0, 0}, {0, 0, 1, 2}},
        {3, 2, {0, 1, 2, 2}, {0, 0, 0, 1}},
    }},
    {{  // 3: three in a row with one below the middle
        {3, 2, {0, 1, 2, 1}, {0, 0, 0, 1}},
        {2, 3, {1, 0, 1, 1}, {0, 1, 1, 2}},
        {3, 2, {1, 0, 1, 2}, {0, 1, 1, 1}},
        {2, 3, {0, 0, 1, 0}, {0, 1, 1, 2}},
    }},
    {{  // 4: the square
        {2, 2, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    }},
    {{  // 5: two over two, shifted left below
        {3, 2, {1, 2, 0, 1}, {0, 0, 1, 1}},
        {2, 3, {0, 0, 1, 1}, {0, 1, 1, 2}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
    }},
    {{  // 6: the mirror image of kind 5
        {3, 2, {0, 1, 1, 2}, {0, 0, 1, 1}},
        {2, 3, {1, 0, 1, 0}, {0, 1, 1, 2}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
    }},
}};

// Tile number in blocks.png (1-based) and board cell value of each kind.
inline constexpr std::array<int32_t, PIECE_KINDS> piece_colour = {1, 4, 3, 2, 2, 1, 5};

// The alias rule, applied once: the slot that really holds the shape for slot r of kind k.
int resolve_slot(int kind, int slot);

// The catalogue entry of the falling piece (cur_kind, cur_rot). Changes nothing.
const piece_shape &cur_shape();

// Column at which a new piece of this box width appears: centred, leaning left.
int spawn_col(int width);

// Makes (kind, slot) the falling piece at the top of the well: resolves the slot, sets
// cur_kind, cur_rot, cur_col and cur_row. Draws and tests nothing.
void place_piece(int kind, int slot);

// Places the first piece of a game from one value of rand(): kind (r * 42719) mod 7 on the
// wrapping 32-bit product, slot r mod 4 after the alias rule. Called by new_game.
void choose_first_piece(uint32_t r);

// Places the piece that follows the one just locked (still in cur_rot), from one value of
// rand(): kind n mod 7, slot (cur_rot + n) mod 4 after the alias rule. Called by drop_step.
void choose_next_piece(uint32_t n);
