// env.cpp -- an environment variable set and taken away with POSIX's setenv and unsetenv.
#include "sys/env.h"

#include <cstdlib>

int set_env_unless_set(const char *name, const char *value) {
  return getenv(name) == nullptr && setenv(name, value, 1) == 0;
}

void unset_env(const char *name) { unsetenv(name); }
