/*
 * Walks the legal move tree depth first on one Position, making each move and taking it back, and
 * sums the leaves below.
 */
#include "movegen/perft.h"

uint64_t Perft(Position* pos, MoveEntry* area, int depth, bool make_all) {
  if (depth <= 0) return 1;
  MoveList list;
  InitMoveList(&list, area, pos);
  GenerateLegalMoves(&list);
  // With 20 legal moves this returns 20 without playing one.
  if (depth == 1 && !make_all) return static_cast<uint64_t>(list.count);
  uint64_t nodes = 0;
  for (MoveEntry* e = list.begin; e != list.end; ++e) {
    SetMove(pos, e->move);
    nodes += depth == 1 ? 1 : Perft(pos, list.end, depth - 1, make_all);
    UnsetMove(pos);
  }
  return nodes;
}
