// x_watch.cpp -- ends the game at once when its X display or its window goes away, through
// Xlib's own handlers.
#include "sys/x_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

static Window game_window, game_top_window;  // the window drawn into, and the one around it

// Writes the line with one write (no stream buffer to flush) and ends at once: the exit
// handlers would send SDL_Quit's requests to a display that is gone.
[[noreturn]] static void end_with(const char *line) {
  ssize_t written = write(STDERR_FILENO, line, strlen(line));
  (void)written;
  _exit(1);
}

static int lost_display(Display *display) {
  char line[160];
  snprintf(line, sizeof line, "Lost the connection to the X display %s\n",
           DisplayString(display));
  end_with(line);
}

// Xlib's own handler also ends the process on every error, in several lines: a request that
// fails and that no library was waiting to see fail means the window or the display is not
// there as the game needs it.
static int x_error(Display *display, XErrorEvent *error) {
  char text[96];
  XGetErrorText(display, error->error_code, text, sizeof text);
  char line[192];
  snprintf(line, sizeof line, "X error on the game's window: %s (request %d)\n", text,
           error->request_code);
  end_with(line);
}

void watch_x_connection() {
  // Xlib's own handlers print several lines and call exit, whose handlers talk to the dead
  // display. Set before SDL_Init, these are what the libraries' own handlers, set over them
  // while the video comes up, hand every error on to once they have taken what they expect
  // (a failed shared-memory attach, a video mode extension's refusal), during start-up too.
  XSetIOErrorHandler(lost_display);
  XSetErrorHandler(x_error);
}

void watch_x_display() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return;
  game_window = info.info.x11.window;
  game_top_window = info.info.x11.wmwindow;
  // A window destroyed by another client makes no error while nothing is drawn into it: only
  // its DestroyNotify tells, which SDL hands on as a window manager event. The classic SDL 1.2
  // draws into a child of its top-level window and asks for no such event on it: the child
  // alone destroyed would go unseen until the next draw. The events SDL chose are kept.
  if (info.info.x11.lock_func != nullptr) info.info.x11.lock_func();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, game_window, &attributes))
    XSelectInput(info.info.x11.display, game_window,
                 attributes.your_event_mask | StructureNotifyMask);
  if (info.info.x11.unlock_func != nullptr) info.info.x11.unlock_func();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void note_window_event(const SDL_Event *event) {
  if (event->syswm.msg == nullptr || event->syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent &x = event->syswm.msg->event.xevent;
  if (x.type != DestroyNotify) return;
  if (x.xdestroywindow.window == game_window || x.xdestroywindow.window == game_top_window)
    end_with("The game's window was destroyed\n");
}

