// state.h -- every program-wide variable of the game, and the constants beside them.
//
// All state lives here, once. The operations of game/, gfx/, sys/ and app/ read and write these
// variables directly; nothing else declares a program-wide variable.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdint>

// ---- Geometry
constexpr int CELL_SIZE = 20;   // pixels per cell side
constexpr int BOARD_COLS = 10;  // well width in cells; the columns form a ring in wrap mode
constexpr int BOARD_ROWS = 20;  // well height in cells; row 0 is the top
constexpr int WELL_W = BOARD_COLS * CELL_SIZE;  // 200
constexpr int WELL_H = BOARD_ROWS * CELL_SIZE;  // 400
constexpr int SCREEN_W = 200;
constexpr int SCREEN_H = 450;
constexpr int SCREEN_BPP = 16;
constexpr int LAYER_BPP = 16;  // depth of the game's own surfaces: the layers and the sprites

// The well pixel at which cell column or row n begins; the one cell-to-pixel conversion.
inline int cell_px(int n) { return n * CELL_SIZE; }

// ---- The data files' pictures: the most the game has a use for. Only 200 x 400 pixels of the
// background and one row of tiles are ever shown; a bigger picture costs its decoding and its
// memory for the whole run.
constexpr int MAX_TILES = 500;            // tiles' worth of pixels in blocks.png
constexpr int MAX_BACKGROUND_WELLS = 32;  // wells' worth of pixels in back.png: 1024 x 2048 and more

// ---- The strip below the well
constexpr int TITLE_X = SCREEN_W / 2;  // the title's centre
constexpr int TITLE_Y = WELL_H;        // the title's top: the strip's first row
constexpr int PANEL_Y = 428;           // the panel's top; the title keeps rows 400 to 427
constexpr int LINES_LABEL_X = 5;       // left edge of "Lines:"
constexpr int LINES_VALUE_X = 96;      // right edge of the row count
constexpr int LEVEL_LABEL_X = 105;     // left edge of "Level:"
constexpr int LEVEL_VALUE_X = 196;     // right edge of the level

// ---- Rules constants
constexpr int LINES_PER_LEVEL = 10;     // rows per level, and per speed-up
constexpr double SPEED_FACTOR = 0.85;   // gravity period multiplier at each speed-up
constexpr int32_t START_INTERVAL = 500; // gravity period at the start of a game, ms
constexpr uint32_t FIRST_PIECE_MULTIPLIER = 42719u;  // mixes the first piece's kind

// ---- User event codes and auto-repeat timing
constexpr int EV_DROP = 1;          // one gravity step
constexpr int EV_REPEAT_LEFT = 2;   // one auto-repeat step to the left
constexpr int EV_REPEAT_RIGHT = 3;  // one auto-repeat step to the right
constexpr uint32_t REPEAT_DELAY = 400;  // ms from a press to the first repeat step
constexpr uint32_t REPEAT_PERIOD = 35;  // ms between later repeat steps

// ---- Rules state
extern uint8_t board[BOARD_COLS * BOARD_ROWS];  // cell (col, row) at col * 20 + row; 0 empty
extern int cur_kind;    // kind of the falling piece, 0 to 6
extern int cur_rot;     // its rotation slot, always a shape slot (never an alias)
extern int cur_col;     // column of its bounding box's left edge, 0 to 9
extern int cur_row;     // row of its bounding box's top edge
extern int playing;     // 1 while a game is in progress
extern int wrap_mode;   // 1: pieces pass through the side walls
extern int lines;       // rows cleared in the current game

// ---- Timing
extern std::atomic<int32_t> drop_interval;  // gravity period in ms; read by the timer thread
extern SDL_TimerID gravity_timer;  // the gravity timer of the current game
extern SDL_TimerID repeat_timer;   // the auto-repeat timer; none (null) when none runs
extern SDL_Event drop_event;       // pushed by gravity_tick; complete before any timer runs
extern SDL_Event repeat_event;     // pushed by repeat_tick; its code is shared atomically

// ---- Presentation resources
extern SDL_Surface *screen;       // the SCREEN_W x SCREEN_H window surface, owned by SDL
extern SDL_Surface *background;   // back.png, the empty well
extern SDL_Surface *block_tiles;  // blocks.png, the tile strip the sprites are cut from
extern SDL_Surface *piece_sprites[7][4];  // one sprite per kind and slot; aliases share
extern SDL_Surface *board_image;    // background plus settled blocks; exists during a game
extern SDL_Surface *settled_layer;  // settled blocks only, black transparent; during a game
extern TTF_Font *font;              // the open font: 32 pt for the title, then 24 pt
extern SDL_Color text_colour;       // white, the colour of every text
extern SDL_Surface *text_surface;   // one rendered text, until it has been blitted
extern SDL_Rect board_origin;       // the well's top-left corner on the screen, (0, 0)
extern SDL_Rect blit_src;           // scratch source rectangle of all drawing code
extern SDL_Rect blit_dst;           // scratch destination; SDL writes the clipped rect back
extern int image_on_seam;  // 1 when the piece's image on screen reaches past column 9

// The code of repeat_event, shared with the timer thread: every access goes through here.
#ifdef __cpp_lib_atomic_ref
inline std::atomic_ref<int> repeat_code() { return std::atomic_ref<int>(repeat_event.user.code); }
#else
// A C++ library without std::atomic_ref (emscripten's): the compiler's atomic built-ins on the
// same int, with the same load and store.
struct int_atomic_ref {
  int &value;
  int load(std::memory_order order) const { return __atomic_load_n(&value, static_cast<int>(order)); }
  void store(int v, std::memory_order order) const { __atomic_store_n(&value, v, static_cast<int>(order)); }
};
inline int_atomic_ref repeat_code() { return int_atomic_ref{repeat_event.user.code}; }
#endif
