// status.h -- the strip below the well: its texts, and the status panel of rows cleared and
// level.
#pragma once

// Where x lies on a text drawn by draw_text.
enum text_anchor { TEXT_LEFT, TEXT_CENTRE, TEXT_RIGHT };

// Renders text solid in font and text_colour, blits it onto screen with its top at y and its
// left edge, middle (half its width, rounded down) or right edge at x, and frees it at once.
// Returns 0, drawing nothing, when the text cannot be rendered. Used for the title and panel.
int draw_text(const char *text, int x, int y, text_anchor anchor);

// The title "NORVU", centred on the strip with its top on the strip's first row (TITLE_X,
// TITLE_Y): draw_text's result. Called by start_up in the 32 pt font.
int draw_title();

// Whether the open font draws the title inside its surface (font_check.h): 1 if so, else 0
// with SDL_GetError naming the glyph. Called by start_up.
int font_draws_title();

// Whether the open font draws the panel's labels and numbers inside their surfaces
// (font_check.h): 1 if so, else 0 with SDL_GetError naming the glyph. Called by start_up.
int font_draws_panel();

// Whether the title and, in another call, the panel's labels and the widest number it shows
// fit the strip in the open font (text_fit.h): 1 if so, else 0 with SDL_GetError naming the
// text. Called by start_up.
int font_fits_title();
int font_fits_panel();

// Paints "Lines:", cleared, "Level:" and level onto the panel (PANEL_Y to the bottom of
// screen), without updating the display (the next show_new_piece does). Needs font and
// screen. Called by drop_step at every lock with lines and its level.
void draw_status(int cleared, int level);
