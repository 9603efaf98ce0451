// Program entry: prepare the tables, then speak UCI until quit or end of input. `zarn bench`
// runs the search benchmark instead and exits, as testing frameworks expect.
#include <cstdio>
#include <cstring>

#include "protocol/frontend.h"
#include "protocol/uci.h"
#include "search/bench.h"
#include "search/program.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: zarn                        speaks UCI on standard input and output\n"
      "       zarn bench [--reference]    runs the search benchmark and prints its node count\n"
      "                                   (--reference: the engine as designed)\n"
      "       zarn-xboard                 speaks XBoard (CECP version 2) instead\n");
}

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
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage();
    return 0;
  }
  InitProgram();
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return Bench(argc, argv);
  UciLoop(CreateFrontEnd());
}
