#!/bin/sh
# web-driver.sh -- the browser tests' driver (playwright-core) from npm into build-web/node, at
# the version tests/web/package-lock.json pins (npm ci: the lock file alone, no install
# scripts, no browser download: the tests drive Debian's chromium). Does nothing, and needs no
# network, while the installed tree is that of the current lock file.
# Usage: tools/web-driver.sh [--check]   (--check: status 0 when up to date, else 1; changes nothing)
set -eu
cd "$(dirname "$0")/.."
dir=build-web/node
key=$(cat tests/web/package.json tests/web/package-lock.json | sha256sum | cut -d' ' -f1)
up_to_date() { [ "$(cat "$dir/.norvu-lock" 2>/dev/null)" = "$key" ] && [ -d "$dir/node_modules/playwright-core" ]; }
if [ "${1:-}" = --check ]; then
  up_to_date
  exit
fi
up_to_date && exit 0
command -v npm >/dev/null 2>&1 || { echo "web-driver.sh: no npm (Debian package npm)" >&2; exit 1; }
mkdir -p "$dir" build-logs
log=build-logs/web-driver.log
echo "deps: installing the browser tests' driver from npm (tests/web/package-lock.json); npm's output in $log"
rm -rf "$dir/node_modules" "$dir/.norvu-lock"
cp tests/web/package.json tests/web/package-lock.json "$dir/"
if ! PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$dir" --ignore-scripts --no-audit \
       --no-fund >"$log" 2>&1; then
  tail -n 20 "$log" | sed 's/^/    | /' >&2
  echo "web-driver.sh: npm ci failed (log: $log)" >&2
  exit 1
fi
echo "$key" >"$dir/.norvu-lock"
