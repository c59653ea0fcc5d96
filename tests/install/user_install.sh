#!/bin/sh
# user_install.sh -- make install PREFIX=$HOME/.local and make uninstall as a player runs them,
# in a scratch home with Debian's own ~/.profile: afterwards a new login shell finds norvu on
# its PATH, the menu's desktop entry runs that same launcher, and after the uninstall nothing
# the install wrote is left, while what was there before stays. Also a system prefix: the
# launcher in games, named by the desktop entry without a path.
#   user_install.sh SOURCE_DIR BUILD_DIR OUT
# It runs the two commands the make targets run (cmake --install, cmake -P uninstall.cmake),
# without make's own configure step, which would rewrite the build folder the tests run from.
set -u
src=$1 build=$2 out=$3
fail=0
rm -rf "$out"
home=$out/home
mkdir -p "$home"
# A fresh Debian account's profile: it puts ~/.local/bin on the PATH when that folder exists.
cp /etc/skel/.profile "$home/.profile"
# What the player had before: another program's desktop entry, in a folder the install uses.
mkdir -p "$home/.local/share/applications"
echo "[Desktop Entry]" >"$home/.local/share/applications/other.desktop"
(cd "$home" && find . | LC_ALL=C sort) >"$out/before"

login() { env -i HOME="$home" TERM=dumb sh -l -c "$1" 2>&1; }
install_it() { "${CMAKE:-cmake}" --install "$build" --prefix "$home/.local" >>"$out/install.log" 2>&1; }
uninstall_it() {
  "${CMAKE:-cmake}" -DNORVU_BUILD="$build" -DNORVU_PREFIX="$home/.local" -P "$src/cmake/uninstall.cmake" \
    >>"$out/uninstall.log" 2>&1
}

found=$(login 'command -v norvu')
[ -z "$found" ] || { echo "FAIL: norvu is on the PATH before the install: $found"; fail=1; }

# Installed twice, as a player updating does: one uninstall still removes it all.
install_it && install_it || { echo "FAIL: cmake --install"; cat "$out/install.log"; exit 1; }

found=$(login 'command -v norvu')
[ "$found" = "$home/.local/bin/norvu" ] || {
  echo "FAIL: a new login shell finds norvu at '$found', not $home/.local/bin/norvu"; fail=1; }
page=$(login 'man -w norvu')
[ "$page" = "$home/.local/share/man/man6/norvu.6.gz" ] || {
  echo "FAIL: man -w norvu in a new login shell gives '$page'"; fail=1; }

# The menu starts the desktop entry's Exec without a login shell's PATH: it has to resolve
# on its own, to the launcher the shell finds.
entry=$home/.local/share/applications/norvu.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
case $exec_line in
  /*) [ "$exec_line" = "$home/.local/bin/norvu" ] && [ -x "$exec_line" ] || {
        echo "FAIL: the desktop entry's Exec=$exec_line is not the installed launcher"; fail=1; } ;;
  *) echo "FAIL: the desktop entry's Exec=$exec_line needs a PATH the menu may not have"; fail=1 ;;
esac
out_desktop=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out_desktop" ] || {
  echo "FAIL: desktop-file-validate $entry"; echo "$out_desktop"; fail=1; }
# Started as the menu would, but with no display: the launcher answers, so it is the game's.
answer=$(env -i HOME="$home" PATH=/usr/bin:/bin "$exec_line" 2>&1)
case $answer in
  "norvu: needs a graphical display"*) ;;
  *) echo "FAIL: the desktop entry's command answered: $answer"; fail=1 ;;
esac

uninstall_it || { echo "FAIL: uninstall"; cat "$out/uninstall.log"; fail=1; }
(cd "$home" && find . | LC_ALL=C sort) >"$out/after"
if ! diff -u "$out/before" "$out/after"; then
  echo "FAIL: the home after the uninstall is not as before the install (- before, + after)"; fail=1
fi
found=$(login 'command -v norvu')
[ -z "$found" ] || { echo "FAIL: norvu is still on the PATH after the uninstall: $found"; fail=1; }

# A system prefix keeps Debian's games folder, and the menu finds the launcher by name. Run
# under a group-writable umask (0002): what it installs for everyone is still writable by root
# alone, folders and files alike.
sys=$out/system
(umask 0002 && DESTDIR=$sys "${CMAKE:-cmake}" --install "$build" --prefix /usr/local) >"$out/system.log" 2>&1 || {
  echo "FAIL: cmake --install --prefix /usr/local with DESTDIR"; cat "$out/system.log"; fail=1; }
writable=$(find "$sys/usr/local" -mindepth 1 -perm /022)
[ -z "$writable" ] || { echo "FAIL: installed under umask 0002, writable by others:"; echo "$writable"; fail=1; }
[ -x "$sys/usr/local/games/norvu" ] && [ ! -e "$sys/usr/local/bin" ] || {
  echo "FAIL: a /usr/local install does not put the launcher in /usr/local/games alone"; fail=1; }
grep -qx 'Exec=norvu' "$sys/usr/local/share/applications/norvu.desktop" || {
  echo "FAIL: a /usr/local install's desktop entry does not run norvu by name"; fail=1; }
DESTDIR=$sys "${CMAKE:-cmake}" -DNORVU_BUILD="$build" -DNORVU_PREFIX=/usr/local \
  -P "$src/cmake/uninstall.cmake" >>"$out/system.log" 2>&1 || {
  echo "FAIL: uninstall from /usr/local with DESTDIR"; cat "$out/system.log"; fail=1; }
[ ! -e "$sys" ] || { echo "FAIL: left after the /usr/local uninstall:"; find "$sys"; fail=1; }

[ "$fail" -eq 0 ] && echo "user install: on the PATH, in the menu, and gone after make uninstall"
exit "$fail"
