// Search benchmark: the same run as `zarn bench` (src/search/bench.cpp), for `make bench`.
//
//   bench [--reference]   the reference profile's signature with --reference
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "search/alphabeta.h"
#include "search/bench.h"

int main(int argc, char** argv) {
  bool reference = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reference") == 0) {
      reference = true;
    } else {
      std::fprintf(stderr, "usage: bench [--reference]\n");
      return 2;
    }
  }
  InitAttackTables();
  InitLmrTables();
  InitBenchKeys();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return RunBench(reference ? &REFERENCE_PROFILE : &DEFAULT_PROFILE, stdout);
}
