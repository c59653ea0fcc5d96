// main.cpp -- the process entry: start up, wait for events, end.
#include "app/shell.h"

int main(int, char **) {
  start_up();
  run_event_loop();
  shut_down();
}
