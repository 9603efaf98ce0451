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
  // Every line goes out whole as soon as it ends. Unbuffered output would take a system call
  // per word or character of a report, and in short games that writing, with the GUI woken
  // for every piece, costs a tenth of the search's speed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
}
