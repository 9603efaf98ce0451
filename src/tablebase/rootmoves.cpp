/*
 * Plays each legal root move, reads the tables for the position it leaves and turns the answer
 * into a rank and score for the mover. One failed DTZ probe drops the whole list to a second pass
 * by WDL, so a ranking never mixes the two sources. KeepBestTbMoves then narrows the list by the
 * best rank found.
 */
#include "tablebase/rootmoves.h"

#include "movegen/movelist.h"
#include "tablebase/probe.h"

namespace {

bool IsMated(Position* pos) {
  if (!pos->in_check) return false;
  MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  return list.count == 0;
}

// The mover's DTZ after move m is played (pos is the position after it): the zeroing move
// itself counts one ply, and mate is a zeroing move.
bool MoveDtz(Position* pos, bool zeroing, int* dtz) {
  if (IsMated(pos)) return *dtz = 1, true;
  // A zeroing move restarts the count, so the child's WDL value is enough: a child at -2 gives 1,
  // one at -1 gives 101.
  if (zeroing) {
    int wdl = 0;
    if (!ProbeWdl(pos, &wdl)) return false;
    *dtz = wdl == 0 ? 0 : wdl == -2 ? 1 : wdl == -1 ? 101 : wdl == 1 ? -101 : -1;
    return true;
  }
  // The sign turns to the mover and the move adds a ply: child -4 becomes 5, child 5 becomes -6.
  int child = 0;
  if (!ProbeDtz(pos, &child)) return false;
  *dtz = child > 0 ? -child - 1 : child < 0 ? 1 - child : 0;
  return true;
}

void RankByDtz(TbRootMove* m, int clock, bool rule50) {
  const int d = m->dtz;
  const int size = d < 0 ? -d : d;
  if (d == 0) {
    m->rank = TB_RANK_DRAW;
    m->score = 0;
    return;
  }
  // Within the rule when the zeroing move comes before the clock reaches 100; one ply is kept
  // in hand for files that count moves, whose distances may be one ply short.
  const bool in_time = size <= 100 && clock + size <= 99;
  const int32_t distance = TB_WIN_SCORE - size > TB_WIN_MIN ? TB_WIN_SCORE - size : TB_WIN_MIN;
  // From clock 60 a size of 39 is in time (99), 40 is not (100).
  if (!rule50 || in_time) {
    m->rank = d > 0 ? TB_RANK_WIN : TB_RANK_LOSS;
    m->score = d > 0 ? distance : -distance;
  } else {
    m->rank = d > 0 ? TB_RANK_CURSED_WIN : TB_RANK_BLESSED_LOSS;
    m->score = d > 0 ? 1 : -1;
  }
}

void RankByWdl(TbRootMove* m, int wdl, bool rule50) {
  m->dtz = 0;
  if (!rule50 && wdl == 1) wdl = 2;
  if (!rule50 && wdl == -1) wdl = -2;
  m->rank = wdl;
  m->score = wdl == 2 ? TB_WIN_MIN : wdl == -2 ? -TB_WIN_MIN : wdl;
}

}  // namespace

TbRootResult RankRootMoves(Position* pos, bool rule50, TbRootMove* moves, int capacity) {
  TbRootResult result;
  if (!TablebaseCovers(pos)) return result;
  MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  if (list.count == 0 || list.count > capacity) return result;

  bool by_dtz = true;
  for (int i = 0; i < list.count && by_dtz; ++i) {
    const Move m = list.begin[i].move;
    const bool zeroing = MoveMoving(m) == PAWN || MoveCaptured(m) != 0;
    SetMove(pos, m);
    moves[i].move = m;
    by_dtz = MoveDtz(pos, zeroing, &moves[i].dtz);
    UnsetMove(pos);
    // Read after UnsetMove, so hm_clock is the root's.
    if (by_dtz) RankByDtz(&moves[i], zeroing ? 0 : pos->hm_clock, rule50);
  }
  if (!by_dtz) {
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.begin[i].move;
      SetMove(pos, m);
      int wdl = 0;
      const bool mated = IsMated(pos);
      const bool ok = mated || ProbeWdl(pos, &wdl);
      UnsetMove(pos);
      // One move without a value leaves count at 0, though moves may already be partly
      // overwritten.
      if (!ok) return result;
      moves[i].move = m;
      RankByWdl(&moves[i], mated ? 2 : -wdl, rule50);
    }
  }
  result.count = list.count;
  result.used_dtz = by_dtz;
  // Below every rank, so the first move replaces it and sets the score.
  result.best_rank = TB_RANK_LOSS - 1;
  for (int i = 0; i < list.count; ++i)
    if (moves[i].rank > result.best_rank || (moves[i].rank == result.best_rank && moves[i].score > result.score)) {
      result.best_rank = moves[i].rank;
      result.score = moves[i].score;
    }
  return result;
}

int KeepBestTbMoves(TbRootMove* moves, int count, int best_rank) {
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (moves[i].rank == best_rank) {
      const TbRootMove m = moves[i];
      // Shifts the passed-over moves up one place: ranks 2, 1, 2 become 2, 2, 1.
      for (int j = i; j > kept; --j) moves[j] = moves[j - 1];
      moves[kept++] = m;
    }
  return kept;
}
