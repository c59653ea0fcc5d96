// env.h -- an environment variable set for a moment and taken away again, where the C library
// can do both (POSIX's setenv and unsetenv; MinGW's C library has neither).
#pragma once

// Sets name to value unless it is set already; 1 when this call set it, else 0 (always 0 where
// the C library cannot). Called by init_sdl for SDL_Init alone.
int set_env_unless_set(const char *name, const char *value);

// Takes away name, which set_env_unless_set set. Called by init_sdl after SDL_Init.
void unset_env(const char *name);
