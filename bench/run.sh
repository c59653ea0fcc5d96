#!/bin/sh
# run.sh -- what `make bench` runs: builds build-bench/, measures the game beside its baselines,
# and writes docs/performance.md and docs/latency.png. Takes a few minutes.
#   1. per-operation wall time (Google Benchmark), dummy video driver, classic and sdl12-compat;
#      the same again with real X11 drawing on Xvfb, for context
#   2. per-operation instruction counts (callgrind), classic and sdl12-compat
#   3. the whole program under Xvfb: CPU, wakeups, memory, start-up, key-to-pixel latency
# The packages come from `tools/deps.sh bench`, which `make bench` runs first.
set -eu
cd "$(dirname "$0")/.."
. tools/facts.sh
build=build-bench
results=$(pwd)/$build/bench-results

echo "== Building $build"
cmake -S . -B "$build" -DNORVU_TESTS=OFF -DNORVU_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target norvu ops_bench ops_count bare latency_probe >/dev/null
rm -rf "$results"
mkdir -p "$results"

# Runs a command with the classic library or with sdl12-compat.
with_lib() {
  lib=$1
  shift
  if [ "$lib" = compat ]; then
    LD_LIBRARY_PATH=$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} "$@"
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
for lib in classic compat; do
  ops_bench $lib dummy
done

echo "== Single operations with X11 drawing on Xvfb, for context"
for lib in classic compat; do
  ops_bench $lib x11 xvfb-run -a -s "-screen 0 640x480x24"
done

echo "== Instruction counts (callgrind)"
for lib in classic compat; do
  with_lib $lib env SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$results/cg-$lib.out" "$build/bench/ops_count" 20 \
    >"$results/cg-$lib.log" 2>"$results/cg-$lib.valgrind.log"
done

echo "== The whole program under Xvfb"
python3 -B bench/whole_program.py "$build" "$results/whole.json" --compat-dir "$compat_dir"

echo "== Writing docs/performance.md and docs/latency.png"
python3 -B bench/report.py "$build" "$results" docs
