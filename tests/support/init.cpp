/*
 * A static local's initialiser seeds first, then fills the tables, once however often it's called.
 */
#include "support/init.h"

#include "board/attacks.h"
#include "board/position.h"
#include "search/node.h"

void InitEngineTablesOnce() {
  static const bool done = [] {
    RandomSeedFixed(0x5A524E00C0FFEEull);
    InitAttackTables();
    InitZobristKeys();
    InitLmrTables();
    return true;
  }();
  (void)done;
}
