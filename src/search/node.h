// What the tree nodes of both engines do alike: the draw test, the move list of a ply, the
// rule of what may be reduced, and the designed table of late-move reductions.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/engine.h"

// [kind][depth][move number]; kind 0 for zero-window nodes, kind 1 for PV nodes and the root.
extern int32_t lmr_table[2][64][64];

void InitLmrTables();

// The table's reduction, at most depth - 1.
inline int32_t LmrReduction(int kind, int depth, int m) {
  int32_t r = lmr_table[kind][depth < 63 ? depth : 63][m < 63 ? m : 63];
  if (depth <= r) r = depth - 1;
  return r;
}

// 0 no draw, 1 fifty-move rule, 2 repetition.
inline int IsDraw(const Position* pos) {
  const int h = pos->hm_clock;
  if (h <= 3) return 0;
  if (h >= 100) return 1;
  // Only positions with the same side to move, and none before the last irreversible move.
  for (int d = 2; d <= h && d <= pos->halfmove_count; d += 2)
    if (pos->history[pos->halfmove_count - d].poskey == pos->poskey) return 2;
  return 0;
}

// The ply's list, its entries after the parent's.
inline void InitNodeList(Engine* engine, int ply) {
  SearchPly* plies = engine->state.plies;
  InitMoveList(&plies[ply].list, plies[ply - 1].list.end, &engine->pos);
}

// The node's list set up again after a search that used it, with the table move it had.
inline void RestartNodeList(Engine* engine, int ply, Move hash_move) {
  InitNodeList(engine, ply);
  engine->state.plies[ply].list.hash_move = hash_move;
}

// Set right after the move from ply is made: checks and captures that restore the root's
// material balance are neither reduced nor pruned below.
inline void ApplyReducibleRule(Engine* engine, int ply, Move m) {
  const Position* pos = &engine->pos;
  const int32_t* root_material = engine->state.root_material;
  uint8_t reducible = 1;
  if (pos->in_check) reducible = 0;
  if (MoveCaptured(m) != 0 && pos->material[WHITE] == root_material[WHITE] && pos->material[BLACK] == root_material[BLACK])
    reducible = 0;
  engine->state.plies[ply].reducible = reducible;
}
