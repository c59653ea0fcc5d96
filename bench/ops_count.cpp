// ops_count.cpp -- runs each operation and its naive repaint N times with callgrind collecting
// only during the calls, and dumps one profile per operation, named after it.
// Usage: valgrind --tool=callgrind --collect-atstart=no ops_count [N]
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ops.h"

int main(int argc, char **argv) {
  int reps = argc > 1 ? atoi(argv[1]) : 50;
  if (reps < 1) reps = 1;
  bench_start();
  for (int i = 0; i < OP_COUNT; i++) {
    auto op = static_cast<bench_op>(i);
    std::string name = bench_ops[i].name;
    // Once untimed first, so first-use costs (glyph caches, lazy blit set-up) stay out.
    bench_prepare(op);
    bench_run(op);
    if (!bench_ops[i].one_shot) bench_prepare(op);
    for (int n = 0; n < reps; n++) {
      if (bench_ops[i].one_shot) bench_prepare(op);
      CALLGRIND_TOGGLE_COLLECT;
      bench_run(op);
      CALLGRIND_TOGGLE_COLLECT;
    }
    std::string label = "op/" + name;  // the request keeps only the pointer
    CALLGRIND_DUMP_STATS_AT(label.c_str());
    bench_prepare(op);
    for (int n = 0; n < reps; n++) {
      CALLGRIND_TOGGLE_COLLECT;
      naive_repaint();
      CALLGRIND_TOGGLE_COLLECT;
    }
    label = "naive/" + name;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
    bench_finish();
  }
  printf("%d calls of each operation\n", reps);
  return 0;
}
