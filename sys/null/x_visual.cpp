// x_visual.cpp -- no X screen: the video driver's own visual is the one drawn into.
#include "sys/x_visual.h"

const char *choose_x_visual() { return nullptr; }
