// std_streams.cpp -- the standard streams left as they are (Windows): the window and its events
// are no descriptors, and SDL there has no text-art driver whose output would need hushing.
#include "sys/std_streams.h"

void fill_closed_std_streams() {}

int mute_stdout() { return -1; }

void unmute_stdout(int) {}
