// state.cpp -- defines every program-wide variable once, with its start value.
#include "game/state.h"

// ---- Rules state
uint8_t board[BOARD_COLS * BOARD_ROWS] = {};  // all empty
int cur_kind = 0;                    // falling piece's kind
int cur_rot = 0;                     // falling piece's rotation slot
int cur_col = 0;                     // falling piece's column
int cur_row = 0;                     // falling piece's row
int playing = 0;                     // no game in progress
int wrap_mode = 1;                   // the program starts with wrap mode on
int lines = 0;                       // rows cleared in this game

// ---- Timing
std::atomic<int32_t> drop_interval{0};  // set to 500 by every new game
SDL_TimerID gravity_timer = nullptr;    // none until the first game
SDL_TimerID repeat_timer = nullptr;     // none
SDL_Event drop_event = {};              // filled in at start-up
SDL_Event repeat_event = {};            // filled in at start-up, code 0

// ---- Presentation resources
SDL_Surface *screen = nullptr;            // the video surface
SDL_Surface *background = nullptr;        // loaded at start-up
SDL_Surface *block_tiles = nullptr;       // loaded at start-up
SDL_Surface *piece_sprites[7][4] = {};    // built at start-up
SDL_Surface *board_image = nullptr;       // made by new_game
SDL_Surface *settled_layer = nullptr;     // made by new_game
TTF_Font *font = nullptr;                 // opened at start-up
SDL_Color text_colour = {255, 255, 255, 0};  // white
SDL_Surface *text_surface = nullptr;      // scratch
SDL_Rect board_origin = {0, 0, 0, 0};     // set to (0, 0) at start-up
SDL_Rect blit_src = {0, 0, 0, 0};         // scratch
SDL_Rect blit_dst = {0, 0, 0, 0};         // scratch
int image_on_seam = 0;                    // no piece drawn yet

static_assert(std::atomic<int32_t>::is_always_lock_free);
