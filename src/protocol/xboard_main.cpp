// Program entry for XBoard-protocol GUIs: the same start-up as zarn, then the XBoard loop.
#include <cstring>

#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/xboard.h"

int main() {
  InitProgram();
  FrontEnd* engine = CreateFrontEnd();
  if (!ReadInputLine(engine->input_line, sizeof engine->input_line)) return 0;
  // The GUI opens with "xboard"; any other first line is the loop's own first line.
  if (std::strcmp(engine->input_line, "xboard") == 0) XBoardLoop(engine, 0);
  XBoardLoop(engine, 1);
}
