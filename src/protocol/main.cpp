// Program entry: prepare the tables, then speak UCI until quit or end of input. `zarn bench`
// runs the search benchmark instead and exits, as testing frameworks expect.
#include <cstdio>
#include <cstring>

#include "protocol/frontend.h"
#include "protocol/uci.h"
#include "protocol/xboard.h"
#include "search/bench.h"

namespace {

int Bench(int argc, char** argv) {
  bool reference = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reference") == 0) {
      reference = true;
    } else {
      std::fprintf(stderr, "usage: zarn [bench [--reference]]\n");
      return 2;
    }
  }
  InitBenchKeys();
  return RunBench(reference, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  InitProgram();
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return Bench(argc, argv);
  // Only the XBoard entry ignores the interrupt signal.
  xboard_ignore_interrupt = false;
  UciLoop(CreateFrontEnd());
}
