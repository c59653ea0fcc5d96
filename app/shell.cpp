// shell.cpp -- start-up, the event loop and the way out.
#include "app/shell.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/fail.h"
#include "app/input.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "gfx/sprites.h"
#include "gfx/status.h"

// Opens the font at a size, or ends the process with the message for that size.
static void open_font(int points) {
  font = TTF_OpenFont("pakenham.ttf", points);
  if (font == nullptr) fail(stderr, "Couldn't load %d pt font: %s\n", points, SDL_GetError());
  TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
}

// The title, centred on the strip with its top on the strip's first row; without it the game
// still plays.
static void draw_title() {
  if (!draw_text("NORVU", TITLE_X, TITLE_Y, TEXT_CENTRE)) fprintf(stderr, "Shit\n");
}

// A standard stream started closed leaves its descriptor free, and the next file opened (the X
// connection, say) would take it: the lines meant for that stream would go into the connection.
// /dev/null in its place keeps every stream where it belongs.
static void fill_closed_std_streams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null_fd >= 0 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
      }
    }
  }
#endif
}

// The start-up messages of this file, and the pictures' one in load_png_or_fail, are
// deliberate: each goes to its own stream (standard output for the video mode and the two
// pictures, standard error for the rest) in its own wording, spelling included ("initilize",
// "Shit"). Whoever reads or matches the output relies on them as they stand: do not tidy them.
void start_up() {
  fill_closed_std_streams();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
    fail(stderr, "Could not initilize SDL: %s\n", SDL_GetError());
  }
  atexit(SDL_Quit);
  if (TTF_Init() < 0) fail(stderr, "Could not initialize SDL_TTF: %s\n", SDL_GetError());
  atexit(TTF_Quit);  // registered last, so it runs before SDL_Quit

  screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, SDL_HWSURFACE);
  if (screen == nullptr) {
    fail(stdout, "Could not get video mode %dx%d: %s\n", SCREEN_W, SCREEN_H, SDL_GetError());
  }
  SDL_WM_SetCaption("Norvu", nullptr);
  board_origin.x = 0;
  board_origin.y = 0;

  open_font(32);
  draw_title();
  TTF_CloseFont(font);
  open_font(24);

  build_piece_sprites();
  load_background();
  SDL_UpperBlit(background, nullptr, screen, &board_origin);
  SDL_UpdateRect(screen, 0, 0, 0, 0);

  drop_event.type = SDL_USEREVENT;
  drop_event.user.code = EV_DROP;
  repeat_event.type = SDL_USEREVENT;
  repeat_event.user.code = 0;
  repeat_timer = nullptr;

  srand(static_cast<unsigned>(time(nullptr)));
  playing = 0;
}

void run_event_loop() {
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) return;
    // The window was uncovered: not every SDL 1.2 repaints it from its own copy.
    if (event.type == SDL_VIDEOEXPOSE) SDL_UpdateRect(screen, 0, 0, 0, 0);
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_q) return;
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_USEREVENT) {
      dispatch_event(&event);
    }
  }
}

void shut_down() {
  SDL_FreeSurface(background);
  exit(0);
}
