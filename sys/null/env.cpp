// env.cpp -- no setenv in the C library (MinGW's): nothing is set, so nothing is taken away.
#include "sys/env.h"

int set_env_unless_set(const char *, const char *) { return 0; }

void unset_env(const char *) {}
