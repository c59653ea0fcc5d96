// event_wait.cpp -- the event loop's sleep on X11: the window's connection and the timers' eventfd.
#include "sys/event_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

static std::atomic<int> wake_fd{-1};  // the eventfd the timers write; -1: the wait does nothing
static Display *display;               // the window's X connection; null under the dummy driver
static void (*lock_display)(), (*unlock_display)();  // SDL's guard of it, where SDL gives one
static void (*sdl_on_sigint)(int), (*sdl_on_sigterm)(int);  // SDL's handlers, which queue SDL_QUIT

// sdl12-compat shows an update of part of the window at once only when a frame has passed since
// it last showed one; otherwise a later SDL_PumpEvents shows it, once that frame is over (at
// most 1000 / the display's refresh rate ms after the update). SDL_WaitEvent's 10 ms poll
// pumped in time. Here the sleep after an event has been handed out ends LATE_FRAME_MS later
// for one more pump, then sleeps on with no timeout: one wake-up an answer, none while idle.
static bool frames_late;        // the library is sdl12-compat (it reports 1.2.50 and later)
static bool frame_owed;         // an event was handed out and LATE_FRAME_MS have not passed
static Uint32 frame_due;        // when they pass (SDL_GetTicks)
constexpr Uint32 LATE_FRAME_MS = 20;  // a frame at 50 Hz and more

// SDL's handler first, which queues SDL_QUIT (SDL 2 at its next pump), then the wake-up: the
// signal may come on any thread, and only the wake-up reaches the sleeping main thread.
static void quit_signal(int sig) {
  int saved_errno = errno;
  struct sigaction ours;
  sigaction(sig, nullptr, &ours);
  (sig == SIGINT ? sdl_on_sigint : sdl_on_sigterm)(sig);
  sigaction(sig, &ours, nullptr);  // SDL's handler puts itself back with signal()
  wake_event_wait();
  errno = saved_errno;
}

static void follow_sdl_handler(int sig, void (**sdl)(int)) {
  struct sigaction current;
  if (sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
      current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)
    return;
  *sdl = current.sa_handler;
  struct sigaction ours = current;
  ours.sa_handler = quit_signal;
  sigaction(sig, &ours, nullptr);
}

void open_event_wait() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  char driver[32] = "";
  if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11) {
    display = info.info.x11.display;
    lock_display = info.info.x11.lock_func;
    unlock_display = info.info.x11.unlock_func;
    // The server's own repeat of a held key comes as a release and a press at the same time,
    // and classic SDL 1.2 drops the pair only when it reads both at once, as its 10 ms poll
    // did. Read the moment they come, the two may be apart: the release would end the held
    // arrow's repeat and the press move the piece again. Asked for presses alone instead, SDL
    // drops each as its key is down already (SDL 2 asks for this itself).
    if (lock_display != nullptr) lock_display();
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    if (unlock_display != nullptr) unlock_display();
  } else if (SDL_VideoDriverName(driver, sizeof driver) == nullptr ||
             strcmp(driver, "dummy") != 0) {
    return;  // events from a source the wait cannot watch: SDL_WaitEvent's own loop
  }
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    display = nullptr;
    return;
  }
  frames_late = SDL_Linked_Version()->patch >= 50;
  follow_sdl_handler(SIGINT, &sdl_on_sigint);
  follow_sdl_handler(SIGTERM, &sdl_on_sigterm);
  wake_fd.store(fd);
}

void wait_for_event() {
  int wake = wake_fd.load(std::memory_order_relaxed);
  if (wake < 0) return;
  for (;;) {
    SDL_PumpEvents();
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) != 0) {
      frame_owed = frames_late;
      frame_due = SDL_GetTicks() + LATE_FRAME_MS;
      return;
    }
    pollfd watched[2] = {{wake, POLLIN, 0}, {-1, POLLIN, 0}};
    if (display != nullptr) {
      // An event that Xlib has already read from the connection (while it waited for the
      // reply of an update, say) no longer makes the connection readable: whatever Xlib holds
      // or can read now goes to SDL's next pump instead. The requests still buffered go out.
      if (lock_display != nullptr) lock_display();
      int queued = XEventsQueued(display, QueuedAfterFlush);
      if (unlock_display != nullptr) unlock_display();
      // The classic SDL 1.2 lets go of the display with an XSync, a round trip of its own:
      // an event that came in meanwhile (the window's DestroyNotify, say) is read already and
      // waits in Xlib's queue, and the connection stays silent. Only Xlib's count is asked
      // here, which reads and sends nothing, so the guard is not taken again.
      if (queued == 0) queued = XEventsQueued(display, QueuedAlready);
      if (queued > 0) continue;
      watched[1].fd = ConnectionNumber(display);
    }
    int timeout = -1;
    if (frame_owed) {
      Sint32 left = static_cast<Sint32>(frame_due - SDL_GetTicks());
      timeout = left > 0 ? left : 0;
      frame_owed = left > 0;  // past it, the pump above has shown the frame
    }
    if (timeout != 0 && poll(watched, 2, timeout) < 0 && errno != EINTR) {
      wake_fd.store(-1);  // SDL_WaitEvent's own loop from now on
      return;
    }
    uint64_t wakes;
    if (watched[0].revents & POLLIN) {
      ssize_t got = read(wake, &wakes, sizeof wakes);  // resets it: later pushes write anew
      (void)got;
    }
  }
}

void wake_event_wait() {
  int fd = wake_fd.load(std::memory_order_relaxed);
  if (fd < 0) return;
  uint64_t one = 1;
  ssize_t put = write(fd, &one, sizeof one);
  (void)put;
}
