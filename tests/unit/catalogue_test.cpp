// catalogue_test.cpp -- the piece catalogue checked as geometry: turns, boxes, aliases, spawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "game/pieces.h"
#include "game/state.h"
#include "support/fixture.h"

namespace {

// The catalogue is constant; the fixture puts back the falling piece that place_piece sets.
using Catalogue = game_test;

using cell_set = std::set<std::pair<int, int>>;  // (x, y) offsets in the box

cell_set cells_of(const piece_shape &s) {
  cell_set out;
  for (int i = 0; i < 4; i++) out.insert({s.cell_x[i], s.cell_y[i]});
  return out;
}

// Moves a set of cells back into the top-left corner of its box.
cell_set to_corner(const cell_set &cells) {
  int min_x = 99, min_y = 99;
  for (auto [x, y] : cells) min_x = std::min(min_x, x), min_y = std::min(min_y, y);
  cell_set out;
  for (auto [x, y] : cells) out.insert({x - min_x, y - min_y});
  return out;
}

// A quarter turn clockwise as seen on screen, where y grows downward: right becomes down.
cell_set turned_cw(const cell_set &cells) {
  cell_set out;
  for (auto [x, y] : cells) out.insert({-y, x});
  return to_corner(out);
}

cell_set turned_ccw(const cell_set &cells) {
  cell_set out;
  for (auto [x, y] : cells) out.insert({y, -x});
  return to_corner(out);
}

std::string picture(const cell_set &cells) {
  std::ostringstream out;
  for (int y = 0; y < 4; y++) {
    out << "  ";
    for (int x = 0; x < 4; x++) out << (cells.count({x, y}) ? '#' : '.');
    out << "\n";
  }
  return out.str();
}

bool is_shape(int kind, int slot) { return piece_shapes[kind][slot].width != 0; }

}  // namespace

TEST_F(Catalogue, EachTurnIsAQuarterTurnOnScreen) {
  for (int kind = 0; kind < PIECE_KINDS; kind++) {
    for (int slot = 0; slot < ROTATIONS; slot++) {
      if (!is_shape(kind, slot)) continue;
      cell_set here = cells_of(piece_shapes[kind][slot]);
      int cw = resolve_slot(kind, (slot + 1) % ROTATIONS);
      int ccw = resolve_slot(kind, (slot + 3) % ROTATIONS);
      ASSERT_TRUE(is_shape(kind, cw)) << "kind " << kind << " slot " << slot;
      ASSERT_TRUE(is_shape(kind, ccw)) << "kind " << kind << " slot " << slot;
      EXPECT_EQ(cells_of(piece_shapes[kind][cw]), turned_cw(here))
          << "kind " << kind << " slot " << slot << " turned clockwise should be\n"
          << picture(turned_cw(here)) << "but slot " << cw << " is\n"
          << picture(cells_of(piece_shapes[kind][cw]));
      EXPECT_EQ(cells_of(piece_shapes[kind][ccw]), turned_ccw(here))
          << "kind " << kind << " slot " << slot << " turned counter-clockwise should be\n"
          << picture(turned_ccw(here)) << "but slot " << ccw << " is\n"
          << picture(cells_of(piece_shapes[kind][ccw]));
      // The box turns with the cells.
      EXPECT_EQ(piece_shapes[kind][cw].width, piece_shapes[kind][slot].height);
      EXPECT_EQ(piece_shapes[kind][cw].height, piece_shapes[kind][slot].width);
    }
  }
}

TEST_F(Catalogue, EveryBoxIsExactlyAsLargeAsItsCells) {
  int shapes = 0;
  for (int kind = 0; kind < PIECE_KINDS; kind++) {
    for (int slot = 0; slot < ROTATIONS; slot++) {
      const piece_shape &s = piece_shapes[kind][slot];
      if (s.width == 0) continue;
      shapes++;
      SCOPED_TRACE(testing::Message() << "kind " << kind << " slot " << slot);
      cell_set cells = cells_of(s);
      EXPECT_EQ(cells.size(), 4u) << "cells not distinct";
      EXPECT_EQ(to_corner(cells), cells) << "shape not in the top-left corner of its box";
      int max_x = 0, max_y = 0;
      for (auto [x, y] : cells) max_x = std::max(max_x, x), max_y = std::max(max_y, y);
      EXPECT_EQ(max_x, s.width - 1);
      EXPECT_EQ(max_y, s.height - 1);
      EXPECT_GE(s.width, 1);
      EXPECT_LE(s.width, 4);
      EXPECT_GE(s.height, 1);
      EXPECT_LE(s.height, 4);
    }
  }
  EXPECT_EQ(shapes, 19);
}

TEST_F(Catalogue, AliasesNameALowerShapeSlotAndCarryNoCells) {
  for (int kind = 0; kind < PIECE_KINDS; kind++) {
    EXPECT_TRUE(is_shape(kind, 0)) << "kind " << kind << ": slot 0 must hold a shape";
    for (int slot = 0; slot < ROTATIONS; slot++) {
      const piece_shape &s = piece_shapes[kind][slot];
      SCOPED_TRACE(testing::Message() << "kind " << kind << " slot " << slot);
      if (s.width != 0) {
        EXPECT_EQ(resolve_slot(kind, slot), slot) << "a shape slot resolves to itself";
        continue;
      }
      ASSERT_GE(s.height, 0);
      EXPECT_LT(s.height, slot) << "an alias names a lower slot";
      ASSERT_LT(s.height, ROTATIONS);
      EXPECT_TRUE(is_shape(kind, s.height)) << "an alias never names another alias";
      EXPECT_EQ(resolve_slot(kind, slot), s.height);
      for (int i = 0; i < 4; i++) {
        EXPECT_EQ(s.cell_x[i], 0);
        EXPECT_EQ(s.cell_y[i], 0);
      }
    }
  }
}

TEST_F(Catalogue, ColoursAreTileNumbersOfTheStrip) {
  // Each colour is both a non-empty board value and the 1-based number of one of the five tiles,
  // and the one the fixture's table gives the kind.
  for (int kind = 0; kind < PIECE_KINDS; kind++) {
    EXPECT_GE(piece_colour[kind], 1) << "kind " << kind;
    EXPECT_LE(piece_colour[kind], 5) << "kind " << kind;
    EXPECT_EQ(piece_colour[kind], kind_tile[kind]) << "kind " << kind;
  }
}

TEST_F(Catalogue, SpawnColumnCentresTheBoxLeaningLeft) {
  struct { int width, col; } table[] = {{1, 5}, {2, 4}, {3, 4}, {4, 3}};
  for (auto t : table) EXPECT_EQ(spawn_col(t.width), t.col) << "width " << t.width;
}

TEST_F(Catalogue, PlacePieceResolvesTheSlotAndPlacesByItsWidth) {
  for (int kind = 0; kind < PIECE_KINDS; kind++) {
    for (int slot = 0; slot < ROTATIONS; slot++) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " slot " << slot);
      cur_row = 7;  // must come back to the top
      place_piece(kind, slot);
      EXPECT_EQ(cur_kind, kind);
      EXPECT_EQ(cur_rot, shape_slot[kind][slot]);
      ASSERT_TRUE(is_shape(kind, cur_rot));
      int width = piece_shapes[kind][cur_rot].width;
      EXPECT_EQ(cur_col, spawn_column[kind][slot]);
      EXPECT_EQ(cur_row, 0);
      // A new piece never reaches past column 6, so it is never cut at the seam.
      EXPECT_GE(cur_col, 3);
      EXPECT_LE(cur_col + width - 1, 6);
    }
  }
  // The bar drawn with an alias slot: slot 2 stands in column 5, slot 3 lies across 3 to 6.
  place_piece(0, 2);
  EXPECT_EQ(cur_rot, 0);
  EXPECT_EQ(cur_col, 5);
  place_piece(0, 3);
  EXPECT_EQ(cur_rot, 1);
  EXPECT_EQ(cur_col, 3);
}
