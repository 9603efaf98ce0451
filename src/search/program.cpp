#include "search/program.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/position.h"
#include "search/alphabeta.h"

void InitProgram() {
  RandomSeed();
  InitAttackTables();
  InitZobristKeys();
  InitLmrTables();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
}
