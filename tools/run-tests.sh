#!/bin/sh
# run-tests.sh -- builds and runs every test: what make test and CI run.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# The build the player runs, with every test.
cmake -S . -B build -DNORVU_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
