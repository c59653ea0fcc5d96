#!/bin/sh
# run.sh -- what `make bench` runs: builds build-bench/, measures the game beside its baselines,
# and writes docs/performance.md and docs/latency.png. Takes a few minutes.
#   1. per-operation wall time (Google Benchmark), dummy video driver, on each SDL 1.2 library
#      there is; the same again with real X11 drawing on Xvfb, for context
#   2. per-operation instruction counts (callgrind), on each library
#   3. the whole program under Xvfb: CPU, wakeups, memory, start-up, key-to-pixel latency, beside
#      the same game built with SDL's own wait
# The libraries are told apart by what is installed (tools/facts.sh): "classic" is the classic
# SDL 1.2 where it is the system's; "compat" is sdl12-compat, the system's own or the one in its
# side folder beside a classic system library.
# The packages come from `tools/deps.sh bench`, which `make bench` runs first.
set -eu
cd "$(dirname "$0")/.."
. tools/facts.sh
build=build-bench
results=$(pwd)/$build/bench-results

echo "== Building $build"
cmake -S . -B "$build" -DNORVU_TESTS=OFF -DNORVU_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target norvu norvu_sdl_wait ops_bench ops_count bare latency_probe >/dev/null
rm -rf "$results"
mkdir -p "$results"

# The libraries to measure, and the folder that puts sdl12-compat first (empty: the system's).
if [ "$sdl_system" = classic ]; then
  libs=classic
  compat_path=$sdl_side
  [ -z "$sdl_side" ] || libs="classic compat"
else
  libs=compat
  compat_path=""
fi
echo "== Libraries: $libs (system: $sdl_system${sdl_side:+; sdl12-compat in $sdl_side})"

# Runs a command with the classic library or with sdl12-compat.
with_lib() {
  lib=$1
  shift
  if [ "$lib" = compat ] && [ -n "$compat_path" ]; then
    LD_LIBRARY_PATH=$compat_path${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} "$@"
  else
    "$@"
  fi
}

# ops_bench LIB DRIVER [WRAPPER...]: the wrapper (an X server) runs the benchmark.
ops_bench() {
  lib=$1 driver=$2
  shift 2
  with_lib "$lib" "$@" env SDL_VIDEODRIVER="$driver" "$build/bench/ops_bench" \
    --benchmark_repetitions=5 --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
    --benchmark_out_format=json --benchmark_out="$results/ops-$lib-$driver.json" \
    >"$results/ops-$lib-$driver.txt" 2>&1
}

echo "== Single operations, dummy video driver (Google Benchmark)"
for lib in $libs; do
  ops_bench $lib dummy
done

echo "== Single operations with X11 drawing on Xvfb, for context"
for lib in $libs; do
  ops_bench $lib x11 xvfb-run -a -s "-screen 0 640x480x24"
done

echo "== Instruction counts (callgrind)"
for lib in $libs; do
  with_lib $lib env SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$results/cg-$lib.out" "$build/bench/ops_count" 20 \
    >"$results/cg-$lib.log" 2>"$results/cg-$lib.valgrind.log"
done

echo "== The whole program under Xvfb"
python3 -B bench/whole_program.py "$build" "$results/whole.json" --libs "$libs" \
  --compat-dir "$compat_path" --system-sdl "$sdl_lib"

# NORVU_BENCH_SUFFIX=-NAME writes docs/performance-NAME.md and docs/latency-NAME.png instead,
# for a second machine's page beside the first.
suffix=${NORVU_BENCH_SUFFIX-}
echo "== Writing docs/performance$suffix.md and docs/latency$suffix.png"
python3 -B bench/report.py "$build" "$results" docs "$suffix"
