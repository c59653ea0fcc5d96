// fail_box.cpp -- no message box: on this platform a fatal line always has a stream, since
// start_up puts /dev/null in place of a standard stream started closed.
#include "sys/fail_box.h"

bool stream_goes_nowhere(FILE *) { return false; }

void show_fail_box(const char *, va_list) {}
