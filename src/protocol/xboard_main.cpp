// Program entry for XBoard-protocol GUIs: the same start-up as zarn, then the XBoard loop.
#include <cstdio>
#include <cstring>

#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/xboard.h"
#include "search/program.h"

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: zarn-xboard    speaks XBoard (CECP version 2) on standard input and output;\n"
        "                      a GUI starts it as its engine (xboard -fcp zarn-xboard)\n"
        "       zarn           the same engine speaking UCI; zarn bench runs the benchmark\n");
    return 0;
  }
  InitProgram();
  FrontEnd* engine = CreateFrontEnd();
  if (!ReadInputLine(engine->input_line, sizeof engine->input_line)) return 0;
  // The GUI opens with "xboard"; any other first line is the loop's own first line.
  if (std::strcmp(engine->input_line, "xboard") == 0) XBoardLoop(engine, 0);
  XBoardLoop(engine, 1);
}
