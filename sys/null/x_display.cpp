// x_display.cpp -- no X display: this platform's SDL has no x11 driver, whatever DISPLAY says.
#include "sys/x_display.h"

const char *x_display() { return nullptr; }
