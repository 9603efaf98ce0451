// The legal moves of a position in generation order, for tests that compare move lists.
#pragma once

#include <vector>

#include "board/position.h"
#include "movegen/movelist.h"

inline std::vector<Move> LegalMoves(Position* pos) {
  static MoveEntry entries[MAX_MOVES];  // the moves are copied out before the next call
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  std::vector<Move> moves;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) moves.push_back(e->move);
  return moves;
}
