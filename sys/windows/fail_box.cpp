// fail_box.cpp -- a fatal start-up line that has no stream to go to, shown on Windows in a box.
#include "sys/fail_box.h"

#define WIN32_LEAN_AND_MEAN
#include <SDL.h>
#include <windows.h>

#include <string>

bool stream_goes_nowhere(FILE *stream) {
  HANDLE handle = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
  // A console, a file, a pipe or the NUL device all have a type; only a handle that is no
  // longer valid has none, and says so through GetLastError.
  SetLastError(NO_ERROR);
  return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR;
}

void show_fail_box(const char *format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int n = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) vsnprintf(line.data(), line.size() + 1, format, args);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // The game's window, black and still, would stand behind the box as if the game were stuck.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  MessageBoxA(nullptr, line.c_str(), "Norvu", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
