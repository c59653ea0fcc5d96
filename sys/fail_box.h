// fail_box.h -- a fatal start-up line that has no stream to go to, shown in a box where the
// platform has one (Windows); elsewhere every stream goes somewhere (sys/null/fail_box.cpp).
#pragma once

#include <cstdarg>
#include <cstdio>

// 1 when stream (stdout or stderr) is connected to nothing: no console, no file, no pipe, as
// in a Windows program started by a double-click; always 0 on a platform without a box.
// Changes nothing. Called by fail.
bool stream_goes_nowhere(FILE *stream);
// Shows the line made from format and args in a message box captioned "Norvu" with one OK
// button, after closing the game's window, and returns once the player has answered it.
// Called by fail, which then exits with status 1.
void show_fail_box(const char *format, va_list args);
