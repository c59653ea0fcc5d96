// x_display.cpp -- the X display the window is to go to: the one DISPLAY names.
#include "sys/x_display.h"

#include <cstdlib>

const char *x_display() {
  const char *name = getenv("DISPLAY");
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}
