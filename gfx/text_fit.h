// text_fit.h -- whether the open font's texts fit the strip below the well they are drawn in.
#pragma once

#include <initializer_list>

#include "game/state.h"

// The strip below the well: the whole width of the window, from the well's bottom to the
// window's.
constexpr int STRIP_W = SCREEN_W;
constexpr int STRIP_H = SCREEN_H - WELL_H;

// 1 when the line height of font and the size SDL_ttf gives each of texts fit the strip, else
// 0 with SDL_GetError saying which does not and by how much. SDL_ttf renders a text into a
// surface of that size whatever part of it is seen: a font far too tall or too wide for the
// strip would make each text a surface of millions of pixels, drawn unseen at every lock.
// Measures only, renders nothing, changes nothing. Called by start_up for the title and by
// font_draws_panel.
int font_fits_strip(std::initializer_list<const char *> texts);
