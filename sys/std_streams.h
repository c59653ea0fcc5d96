// std_streams.h -- the standard streams as file descriptors, where the platform is POSIX.
#pragma once

// Puts /dev/null in place of a standard stream started closed: its descriptor would otherwise
// go to the next file opened (the X connection, say), and the lines meant for that stream with
// it. Does nothing on Windows. Called by start_up first.
void fill_closed_std_streams();

// Sends standard output to /dev/null until unmute_stdout(saved), and returns saved: -1 when
// nothing was moved, as always on Windows. Called by init_sdl around SDL_Init.
int mute_stdout();
void unmute_stdout(int saved);
