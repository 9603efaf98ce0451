// Shared set-up for the search tests: the one Engine, silent, with small tables.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "protocol/frontend.h"
#include "search/engine.h"
#include "search/root.h"
#include "search/think.h"
#include "support/init.h"

namespace search_test {

// The search polls standard input at its check points; in tests it reads a pipe that stays
// open and empty, so no line (and no end of input, which means quit) ever arrives.
inline void QuietStandardInput() {
  static const bool done = [] {
    int fds[2];
    if (pipe(fds) == 0) dup2(fds[0], 0);
    return true;
  }();
  (void)done;
}

inline Engine* FreshEngine() {
  InitEngineTablesOnce();
  QuietStandardInput();
  // A front end, so that a test may hand it a protocol's host; reset, its host is silent and
  // Think can run inside the test process.
  Engine* engine = CreateFrontEnd();
  ResetEngine(engine);
  // These tests pin the reference engine, the search as designed.
  engine->reference_engine = 1;
  engine->ttable.size_mb = 4;
  engine->eval_cache.size_mb = 1;
  engine->pawn_cache.size_mb = 1;
  AllocateTables(engine);
  engine->limits = SearchLimits{};
  return engine;
}

inline Engine* EngineAt(const char* fen) {
  Engine* engine = FreshEngine();
  const int ok = ParseFen(&engine->pos, fen, &engine->fen_version);
  EXPECT_EQ(ok, 1) << fen;
  return engine;
}

// The legal move of pos written as from-to (and promotion letter), or NO_MOVE.
inline Move FindMove(Position* pos, const std::string& text) {
  static MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  for (MoveEntry* e = list.begin; e != list.end; ++e) {
    const Move m = e->move;
    std::string t;
    if (IsCastlingMove(m)) {
      const int c = (m == WHITE_OO || m == WHITE_OOO) ? WHITE : BLACK;
      const int wing = (m == WHITE_OO || m == BLACK_OO) ? 0 : 1;
      t = std::string(square_name[pos->king_square[c]]) + square_name[castle_king_to[c][wing]];
    } else {
      t = std::string(square_name[MoveFrom(m)]) + square_name[MoveTo(m)];
      if (MovePromotion(m) != 0) t += " pnbrqk"[MovePromotion(m)];
    }
    if (t == text) return m;
  }
  return NO_MOVE;
}

inline bool IsLegal(Position* pos, Move m) {
  static MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  for (MoveEntry* e = list.begin; e != list.end; ++e)
    if (e->move == m) return true;
  return false;
}

// Field by field: history entries from halfmove_count on may differ.
inline ::testing::AssertionResult SamePosition(const Position& a, const Position& b) {
  if (a.poskey != b.poskey || a.pawnkey != b.pawnkey) return ::testing::AssertionFailure() << "keys differ";
  if (std::memcmp(a.pieces, b.pieces, sizeof a.pieces) != 0 || a.occupied != b.occupied)
    return ::testing::AssertionFailure() << "bitboards differ";
  if (std::memcmp(a.board, b.board, sizeof a.board) != 0) return ::testing::AssertionFailure() << "board differs";
  if (a.king_square[0] != b.king_square[0] || a.king_square[1] != b.king_square[1] || a.in_check != b.in_check ||
      a.material[0] != b.material[0] || a.material[1] != b.material[1] || a.posq[0] != b.posq[0] ||
      a.posq[1] != b.posq[1] || a.side_to_move != b.side_to_move || a.ep_square != b.ep_square ||
      a.castling_info != b.castling_info || a.hm_clock != b.hm_clock || a.halfmove_count != b.halfmove_count ||
      a.movenumber != b.movenumber)
    return ::testing::AssertionFailure() << "state fields differ";
  for (int i = 0; i < a.halfmove_count; ++i)
    if (a.history[i].move != b.history[i].move || a.history[i].poskey != b.history[i].poskey)
      return ::testing::AssertionFailure() << "history differs at " << i;
  return ::testing::AssertionSuccess();
}

// The root list and the per-search counters, as Think prepares them, so that a tree node at
// ply 1 can be searched directly.
inline void PrepareRoot(Engine* engine) {
  engine->stopped = 0;  // a check point aborts a stopped search
  InitSearch(engine);
  ClearPvLines(engine);
  MoveList* root = &engine->state.plies[0].list;
  InitMoveList(root, engine->state.entries, &engine->pos);
  GenerateLegalMoves(root);
}

}  // namespace search_test
