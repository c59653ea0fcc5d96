// font_check.h -- whether SDL_ttf can draw the game's texts in the open font without writing
// outside the surface it renders them into.
#pragma once

// SDL_ttf 2.0's renderers size a text's surface from its glyphs' metrics, but place each glyph
// but the first at its pen position plus its left bearing without looking whether that lies
// inside: a glyph whose ink starts left of the text's start is written before its row, and in
// the first rows before the surface's pixels. Each check below reads the metrics (and the
// kerning) of font, changes nothing, and returns 1 when every glyph after the first starts at
// or right of the text's start, else 0 with SDL_GetError naming the glyph. A glyph that cannot
// be loaded is passed over: SDL_ttf renders no text that holds it.

// Checks the text as it stands. Called by font_draws_title.
int font_draws_text(const char *text);

// Checks every text made of the characters in chars, in any order and any length: the panel's
// numbers. Called by font_draws_panel.
int font_draws_runs_of(const char *chars);
