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
  // Every line goes out whole as soon as it ends: unbuffered, the reports went out a word or a
  // character per system call, and in short games that writing, and the GUI woken for every
  // piece, took a tenth of the search's speed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
}
