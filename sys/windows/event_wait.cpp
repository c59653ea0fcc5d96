// event_wait.cpp -- the event loop's sleep on Windows: the thread's messages and the timers' event.
#include "sys/event_wait.h"

#include <SDL.h>
#include <windows.h>

#include <atomic>

// An auto-reset event that the timers set; null: the wait does nothing.
static std::atomic<HANDLE> wake_handle{nullptr};

void open_event_wait() { wake_handle.store(CreateEventW(nullptr, FALSE, FALSE, nullptr)); }

void wait_for_event() {
  HANDLE wake = wake_handle.load();
  if (wake == nullptr) return;
  for (;;) {
    SDL_PumpEvents();
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) != 0) return;
    // The window's messages come to this thread's queue. MWMO_INPUTAVAILABLE also ends the
    // wait for messages that SDL's pump saw and left there, not only for new ones.
    DWORD woke = MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) {
      wake_handle.store(nullptr);  // SDL_WaitEvent's own loop from now on
      return;
    }
  }
}

void wake_event_wait() {
  HANDLE wake = wake_handle.load();
  if (wake != nullptr) SetEvent(wake);
}
