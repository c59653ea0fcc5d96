// ops_bench.cpp -- wall time of each game operation beside the naive whole-window repaint of
// the same board, in one run. SDL's dummy video driver unless SDL_VIDEODRIVER names another.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game/drop.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "ops.h"

// An operation that leaves the game as it found it runs back to back.
static void repeatable(benchmark::State &state, bench_op op) {
  bench_prepare(op);
  for (auto _ : state) bench_run(op);
  bench_finish();
}

// A lock changes the board for good: the board is prepared again before each call, and only
// the call itself is timed.
static void one_shot(benchmark::State &state, bench_op op) {
  for (auto _ : state) {
    bench_prepare(op);
    auto start = std::chrono::steady_clock::now();
    bench_run(op);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  bench_finish();
}

static void baseline(benchmark::State &state, bench_op op) {
  bench_prepare(op);
  for (auto _ : state) naive_repaint();
  bench_finish();
}

// The parts of a lock that touch whole layers, to show where its time goes.
static void part_recompose(benchmark::State &state) {
  bench_prepare(OP_LOCK_NO_CLEAR);
  for (auto _ : state) {
    SDL_UpperBlit(background, nullptr, board_image, nullptr);
    SDL_UpperBlit(settled_layer, nullptr, board_image, nullptr);
  }
  bench_finish();
}

static void part_background_blit(benchmark::State &state) {
  bench_prepare(OP_LOCK_NO_CLEAR);
  for (auto _ : state) SDL_UpperBlit(background, nullptr, board_image, nullptr);
  bench_finish();
}

static void part_remove_layer_row(benchmark::State &state) {
  bench_prepare(OP_LOCK_FOUR);
  for (auto _ : state) remove_layer_row(17);  // the layer keeps its size: every call costs the same
  bench_finish();
}

int main(int argc, char **argv) {
  bench_start();
  benchmark::Initialize(&argc, argv);
  for (int i = 0; i < OP_COUNT; i++) {
    auto op = static_cast<bench_op>(i);
    std::string name = bench_ops[i].name;
    if (bench_ops[i].one_shot) {
      benchmark::RegisterBenchmark(("op/" + name).c_str(), one_shot, op)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    } else {
      benchmark::RegisterBenchmark(("op/" + name).c_str(), repeatable, op)
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("naive/" + name).c_str(), baseline, op)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("part/recompose", part_recompose)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("part/background_blit", part_background_blit)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("part/remove_layer_row", part_remove_layer_row)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
