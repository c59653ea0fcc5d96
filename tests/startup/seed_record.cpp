// seed_record.cpp -- preloaded into the game by the start-up tests: the first srand call writes
// its seed to seed.txt in the working directory and ends the process there, with status 0.
// Nothing after the seeding matters to the test, which so need not wait for a time-out.
#include <unistd.h>

#include <cstdio>

extern "C" void srand(unsigned seed) {
  if (FILE *f = fopen("seed.txt", "w")) {
    fprintf(f, "%u\n", seed);
    fclose(f);
  }
  _exit(0);
}
