// main.cpp -- the process entry: start up, wait for events, end.
// SDL.h declares main with C linkage: where SDL supplies the process entry it renames main to
// SDL_main, and its entry glue calls that name.
#include <SDL.h>

#include "app/shell.h"

int main(int, char **) {
  start_up();
  run_event_loop();
  shut_down();
}
