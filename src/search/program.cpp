#include "search/program.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/position.h"
#include "search/node.h"

void InitProgram() {
  InitAttackTables();
  RandomSeedFixed(ZOBRIST_SEED);
  InitZobristKeys();
  // What is drawn later (a limited strength's choice among near-best moves) differs from
  // game to game.
  RandomSeed();
  InitLmrTables();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
}
