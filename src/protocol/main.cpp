// Program entry: prepare the tables, then speak UCI until quit or end of input.
#include "protocol/engine.h"
#include "protocol/uci.h"

int main() {
  InitProgram();
  UciLoop(CreateEngine());
}
