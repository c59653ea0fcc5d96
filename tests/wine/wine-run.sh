#!/bin/sh
# wine-run.sh -- runs a Windows program under wine in the build's own wine prefix, made on
# first use: ctest's emulator for the Windows test programs, and the wine tests' launcher.
# Usage: wine-run.sh WINEPREFIX DLL-FOLDER PROGRAM [ARGS...]
#   DLL-FOLDER is searched for DLLs (SDL.dll) after the program's own folder.
set -eu
export WINEPREFIX="$1" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$2"
shift 2
mkdir -p "$(dirname "$WINEPREFIX")"
# First use (about 10 s, on no display): one caller makes the prefix while any others wait.
# The X11 driver runs unmanaged: without a window manager wine waits about 2 s on every unmap
# otherwise.
flock "$WINEPREFIX.lock" sh -c '
  [ -f "$WINEPREFIX/.norvu-ready" ] && exit 0
  rm -rf "$WINEPREFIX"
  env -u DISPLAY wineboot -i >/dev/null 2>&1
  env -u DISPLAY wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.norvu-ready"'
exec wine "$@"
