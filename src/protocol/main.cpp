// Program entry: prepare the tables, then speak UCI until quit or end of input.
#include "protocol/frontend.h"
#include "protocol/uci.h"
#include "protocol/xboard.h"

int main() {
  InitProgram();
  // Only the XBoard entry ignores the interrupt signal.
  xboard_ignore_interrupt = false;
  UciLoop(CreateFrontEnd());
}
