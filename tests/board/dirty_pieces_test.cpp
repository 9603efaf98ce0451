// The changed pieces a move records are exactly the difference between the boards before and
// after it: the network's accumulators are updated from nothing else.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "position_checks.h"
#include "support/chess960.h"
#include "support/init.h"
#include "support/legal_moves.h"

namespace {

using Boards = std::array<std::array<Bitboard, 7>, 2>;

Boards PiecesOf(const Position* pos) {
  Boards b{};
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t <= KING; ++t) b[c][t] = pos->pieces[c][t];
  return b;
}

// Every legal move and the null move of pos, to the given depth.
void CheckTree(Position* pos, int depth, int* moves_checked) {
  std::vector<Move> moves = LegalMoves(pos);
  if (!pos->in_check) moves.push_back(NULL_MOVE);
  for (Move m : moves) {
    Boards expected = PiecesOf(pos);
    SetMove(pos, m);
    const DirtyPieces& d = pos->history[pos->halfmove_count - 1].dirty;
    ASSERT_LE(d.removed_count, 2);
    ASSERT_LE(d.added_count, 2);
    for (int i = 0; i < d.removed_count; ++i) {
      const int c = d.removed_piece[i] >> 3, t = d.removed_piece[i] & 7;
      ASSERT_TRUE(expected[c][t] & SquareBit(d.removed_square[i])) << "removes what is not there";
      expected[c][t] ^= SquareBit(d.removed_square[i]);
    }
    for (int i = 0; i < d.added_count; ++i) {
      const int c = d.added_piece[i] >> 3, t = d.added_piece[i] & 7;
      ASSERT_FALSE(expected[c][t] & SquareBit(d.added_square[i])) << "adds what is there";
      expected[c][t] ^= SquareBit(d.added_square[i]);
    }
    ASSERT_EQ(PiecesOf(pos), expected) << "move " << m << " at depth " << depth;
    ++*moves_checked;
    if (depth > 1) CheckTree(pos, depth - 1, moves_checked);
    UnsetMove(pos);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(DirtyPieces, AreTheBoardsDifferenceForEveryKindOfMove) {
  InitEngineTablesOnce();
  std::vector<std::string> fens = {
      "r3k2r/1P6/8/3pP3/8/8/1p6/R3K2R w KQkq d6 0 1",         // castling, en passant, promotions
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "1n2k1n1/PPP4P/8/8/8/8/ppp4p/1N2K1N1 b - - 0 1",
      "rk4r1/8/8/8/8/8/8/RK4R1 w GAga - 0 1",                  // Chess960 castling onto a rook's square
      "4rkr1/8/8/8/8/8/8/4RKR1 w GEge - 0 1",                  // king and rook change squares
      "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1",                  // the king castles where it stands
  };
  fens.push_back(Chess960StartFen(191));
  int checked = 0;
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    auto pos = PositionFromFen(fen.c_str());
    CheckTree(pos.get(), 2, &checked);
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
