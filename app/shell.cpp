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

#include "app/input.h"
#include "game/state.h"
#include "gfx/font_check.h"
#include "gfx/layers.h"
#include "gfx/sprites.h"
#include "gfx/status.h"
#include "gfx/text_fit.h"
#include "sys/event_wait.h"
#include "sys/fail.h"
#include "sys/video_driver.h"
#include "sys/x_visual.h"
#include "sys/x_watch.h"

// Opens the font at a size and checks that it draws what is drawn at that size inside the
// surfaces SDL_ttf renders, and that they fit the strip, or ends the process with the message
// for that size.
static void open_font(int points, int (*draws_safely)()) {
  SDL_ClearError();
  font = TTF_OpenFont("pakenham.ttf", points);
  const char *why = "SDL_ttf could not open it and gave no reason";
  if (font != nullptr) {
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    SDL_ClearError();
    if (draws_safely()) return;
    why = "SDL_ttf could not measure its glyphs and gave no reason";
  }
  fail(stderr, "Couldn't load %d pt font: %s\n", points, sdl_reason(why));
}

// A font is used only where SDL_ttf draws its texts inside their surfaces, and those surfaces
// fit the strip.
static int font_suits_title() { return font_draws_title() && font_fits_title(); }
static int font_suits_panel() { return font_draws_panel() && font_fits_panel(); }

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
  watch_x_connection();
  if (const char *no_visual = choose_x_visual())
    fail(stdout, "Could not get video mode %dx%d: %s\n", SCREEN_W, SCREEN_H, no_visual);
  const char *no_window = nullptr;
  SDL_ClearError();
  if (init_sdl(&no_window) != 0) {
    fail(stderr, "Could not initilize SDL: %s\n", sdl_reason("SDL gave no reason"));
  }
  atexit(SDL_Quit);
  // Without a window there is no game: SDL's fallback to text art or to memory would run on,
  // unseen, or flood the terminal.
  if (no_window != nullptr) {
    fail(stdout,
         "Could not get video mode %dx%d: SDL's video driver %s shows no window "
         "(SDL_VIDEODRIVER=%s picks it all the same)\n",
         SCREEN_W, SCREEN_H, no_window, no_window);
  }
  SDL_ClearError();
  if (TTF_Init() < 0) {
    fail(stderr, "Could not initialize SDL_TTF: %s\n", sdl_reason("SDL_ttf gave no reason"));
  }
  atexit(TTF_Quit);  // registered last, so it runs before SDL_Quit

  SDL_ClearError();
  screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, SDL_HWSURFACE);
  if (screen == nullptr) {
    fail(stdout, "Could not get video mode %dx%d: %s\n", SCREEN_W, SCREEN_H,
         sdl_reason("SDL made no window and gave no reason"));
  }
  SDL_WM_SetCaption("Norvu", nullptr);
  watch_x_display();
  open_event_wait();
  board_origin.x = 0;
  board_origin.y = 0;

  open_font(32, font_suits_title);
  // Without the title the game still plays.
  if (!draw_title()) fprintf(stderr, "Shit\n");
  TTF_CloseFont(font);
  open_font(24, font_suits_panel);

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
  for (;;) {
    // SDL_WaitEvent alone would look at the queue every 10 ms: this sleeps until an event is
    // queued, and SDL_WaitEvent then takes it at once.
    wait_for_event();
    if (!SDL_WaitEvent(&event)) return;
    if (event.type == SDL_QUIT) return;
    if (event.type == SDL_SYSWMEVENT) note_window_event(&event);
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
