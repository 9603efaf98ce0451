/*
 * Checks legal move generation on fixed positions: complete lists in exact order, the type fields
 * of promotions, en passant, castling, and the agreement of the single stages with the full
 * generator. A test sets a FEN on a Board, asks it for the legal moves and compares them with a
 * table row or with the list the stages build. Order is part of what is tested, so reordering the
 * generator breaks these tests even when the set of moves stays right. Castling moves are plain
 * codes up to BLACK_OOO, so code that reads squares or piece types from a move has to rule them
 * out first.
 */
#include "movegen/generators.h"

#include <algorithm>
#include <string>
#include <vector>

#include "movegen_support.h"

namespace {

// The moves string is compared whole with LegalText, so order and spacing count as well as the
// moves themselves.
struct ListCase {
  const char* name;
  const char* fen;
  const char* moves;  // the legal moves in generation order
};

// Positions of the edge cases with their complete legal move lists.
constexpr ListCase LIST_CASES[] = {
    {"promotions queen first, capture-promotions carry the captured type",
     "1n1n4/2P5/8/8/8/8/8/K6k w - - 0 1",
     "c7b8q c7b8r c7b8b c7b8n c7d8q c7d8r c7d8b c7d8n c7c8q c7c8r c7c8b c7c8n a1b1 a1a2 a1b2"},
    {"black promotions", "k6K/8/8/8/8/8/2p5/1N1N4 b - - 0 1",
     "c2b1q c2b1r c2b1b c2b1n c2d1q c2d1r c2d1b c2d1n c2c1q c2c1r c2c1b c2c1n a8a7 a8b7 a8b8"},
    {"evasions: capture-promotion of the checker, promotions that block, no step along the line",
     "r6K/1PP5/8/8/8/8/8/k7 w - - 0 1",
     "b7a8q b7a8r b7a8b b7a8n b7b8q b7b8r b7b8b b7b8n c7c8q c7c8r c7c8b c7c8n h8g7 h8h7"},
    {"double check leaves king moves only", "4r1k1/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", "e1d1 e1f1 e1d2"},
    {"a king in check from a rook cannot step back along the rook's line", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",
     "e1d2 e1e2 e1f2"},
    {"pinned knight has no moves", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1f2"},
    {"pinned bishop moves along its pin line, capturing the pinner", "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1",
     "f2h4 f2g3 e1d1 e1f1 e1d2 e1e2"},
    {"rook pinned on a diagonal has no moves", "4k3/8/8/8/7b/8/5R2/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2"},
    {"pawn pinned along a file pushes one or two squares and captures nothing",
     "4r1k1/8/8/8/8/3b1b2/4P3/4K3 w - - 0 1", "e2e3 e2e4 e1d1 e1f1 e1d2 e1f2"},
    {"pawn pinned along a diagonal captures only the pinner", "4k3/8/8/8/8/4n1b1/5P2/4K3 w - - 0 1",
     "f2g3 e1d2 e1e2"},
    {"interpositions square by square, a blocking double push with the en-passant flag",
     "7k/b7/8/8/4p3/8/3PP3/6K1 w - - 0 1", "e2e3 d2d4 g1f1 g1h1 g1g2 g1h2"},
    {"no en passant when the capture would open the rank to the capturer's king (the FEN's d3 is dropped)",
     "8/8/8/8/k2Pp2R/8/8/3K4 b - d3 0 1", "e4e3 a4a3 a4b3 a4b4 a4a5 a4b5"},
    {"en passant as the evasion of a double-push check", "8/8/8/3k4/1pP5/8/8/4K3 b - c3 0 1",
     "d5c4 b4c3 d5d4 d5e4 d5c5 d5e5 d5c6 d5d6 d5e6"},
    {"en passant along the pin diagonal that holds the skipped square", "8/8/1k6/8/3pP3/8/8/4K1B1 b - e3 0 1",
     "d4e3 b6a5 b6b5 b6c5 b6a6 b6c6 b6a7 b6b7 b6c7"},
};

// For the double check row, the rook on e8 covers e2 and the knight on d3 covers f2, which leaves
// e1d1, e1f1 and e1d2; castling is out because the king is in check.
TEST(Generators, EdgeCaseMoveLists) {
  Board b;
  for (const ListCase& c : LIST_CASES) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
    b.Set(c.fen);
    EXPECT_EQ(b.LegalText(), c.moves);
  }
}

TEST(Generators, PromotionsCarryTheCapturedType) {
  Board b("1n1r4/2P5/8/8/8/8/8/K6k w - - 0 1");
  const std::vector<Move> moves = b.Legal();
  // Stops the test here when the list is short, since the loop below indexes the first 12 entries.
  ASSERT_GE(moves.size(), 12u);
  const int promoted[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MoveMoving(moves[i]), PAWN);
    // The pawn's moves come in groups of four per target square, b8, d8, then c8. Index 5 is
    // therefore the second move onto d8: promotion to a rook (5 % 4 = 1), capturing a rook.
    EXPECT_EQ(MovePromotion(moves[i]), promoted[i % 4]);
    EXPECT_EQ(MoveCaptured(moves[i]), i < 4 ? KNIGHT : i < 8 ? ROOK : 0);
  }
  // The whole encoded value is compared once, which also pins down the from and to squares that
  // the loop leaves unchecked.
  EXPECT_EQ(moves[0], MakeMove(C7, B8, PAWN, KNIGHT, QUEEN));
}

bool Has(const std::vector<Move>& moves, Move m) { return std::find(moves.begin(), moves.end(), m) != moves.end(); }

// Castling codes are skipped before their squares are read. The first match wins, so for a
// promotion, where four moves share both squares, it would be the one generated first.
Move Find(const std::vector<Move>& moves, int from, int to) {
  for (Move m : moves)
    if (m > BLACK_OOO && MoveFrom(m) == from && MoveTo(m) == to) return m;
  return NO_MOVE;
}

// A double push and what it leaves: the flag, the en-passant square after it, and whether
// the reply list holds the capture.
struct EnPassantCase {
  const char* name;
  const char* fen;
  int from, to;
  bool flag;
  // Compared as a sequence, so the squares must stand in generation order, as in {C4, E4}.
  std::vector<int> capturers;  // squares of the pawns whose en-passant capture is listed
};

// The flag is expected only when some en passant capture would be legal, not whenever a pawn
// stands beside the landing square. With pawns on c4 and e4, a capture by one removes two pawns
// from the rank but leaves the other to shield the king on a4 from the rook on h4; with e4 alone
// the rank opens and the flag must be off.
TEST(Generators, EnPassantAvailability) {
  const EnPassantCase cases[] = {
      {"no pawn beside the landing square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", E2, E4,
       false, {}},
      {"the capture would expose the capturer's king along the rank", "8/8/8/8/k3p2R/8/3P4/3K4 w - - 0 1", D2, D4,
       false, {}},
      {"a pawn on each side keeps the rank closed", "8/8/8/8/k1p1p2R/8/3P4/3K4 w - - 0 1", D2, D4, true,
       {C4, E4}},
      {"the capturer is pinned along a file", "4k3/8/8/8/4p3/8/3P4/K3R3 w - - 0 1", D2, D4, false, {}},
      {"the capturer is pinned along the diagonal through the skipped square",
       "8/8/1k6/8/3p4/8/4P3/4K1B1 w - - 0 1", E2, E4, true, {D4}},
      {"the capturer is pinned along another diagonal", "8/8/8/4k3/3p4/8/4P3/B3K3 w - - 0 1", E2, E4, false, {}},
      {"the push uncovers a check that en passant cannot answer", "8/8/8/7k/5p2/8/4P3/3B2K1 w - - 0 1", E2, E4,
       false, {}},
      {"the push gives check and en passant answers it", "8/8/8/3k4/1p6/8/2P5/4K3 w - - 0 1", C2, C4, true,
       {B4}},
      {"black pushes, white captures", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", D7, D5, true, {E5}},
  };
  Board b;
  for (const EnPassantCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
    b.Set(c.fen);
    const Move push = Find(b.Legal(), c.from, c.to);
    // Without the push there is nothing to make, so the test must not reach SetMove.
    ASSERT_NE(push, NO_MOVE);
    EXPECT_EQ(MoveHasEpFlag(push), c.flag);
    // Text has no sign for the flag, so reading it back must work the flag out again from the
    // position to give the same value.
    EXPECT_EQ(TextToMove(b.Text(push).c_str(), b.pos.get()), push);
    SetMove(b.pos.get(), push);
    // The mean of two squares on one file is the square between them: C2 and C4 give C3.
    const int skipped = (c.from + c.to) / 2;
    EXPECT_EQ(b.pos->ep_square, c.flag ? skipped : NO_SQUARE);
    std::vector<int> capturers;
    // The skipped square is empty and the pushed pawn stands in front of it, so the only pawn
    // moves that can reach it are en passant captures.
    for (Move m : b.Legal())
      if (m > BLACK_OOO && MoveTo(m) == skipped && MoveMoving(m) == PAWN) {
        // An en passant capture records no captured type, as its target square is empty.
        EXPECT_EQ(MoveCaptured(m), 0);
        capturers.push_back(MoveFrom(m));
      }
    EXPECT_EQ(capturers, c.capturers);
    UnsetMove(b.pos.get());
  }
}

// The two flags give the castling moves expected for the side to move, not the rights written in
// the FEN.
struct CastlingCase {
  const char* name;
  const char* fen;
  bool king_side, queen_side;
};

// The king's path and destination must not be attacked, while the rook's own path only has to be
// empty; hence an attack on b1 is allowed but a piece on b1 is not. In Chess960 the moving rook
// can also uncover a check: with the king on c1 and the castling rook going from b1 to d1, an
// enemy rook on a1 then attacks the king.
TEST(Generators, CastlingRules) {
  const CastlingCase cases[] = {
      {"queen side with b1 attacked but c1 and d1 free", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, true},
      {"queen side with b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", false, false},
      {"king side passing an attacked square", "4kr2/8/8/8/8/8/8/4K2R w K - 0 1", false, false},
      {"king side onto an attacked square", "4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", false, false},
      {"king side with the rook attacked", "4k2r/8/8/8/8/8/8/4K2R w K - 0 1", true, false},
      {"in check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},
      {"both ways", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"black both ways", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
      {"black queen side through an attacked d8", "r3k2r/8/8/8/8/8/8/R2RK2R b KQkq - 0 1", true, false},
      {"Chess960: king on its destination c1, an opponent rook behind the castling rook",
       "4k2r/8/8/8/8/8/8/rRK4R w HBh - 0 1", true, false},
      {"Chess960: king on its destination c1, nothing behind the castling rook",
       "4k2r/8/8/8/8/8/8/1RK4R w HBh - 0 1", true, true},
      {"Chess960: a rook on the king's destination does not block", "2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1",
       true, true},
      {"Chess960: the rook on its destination, the king's path attacked", "1r2k1r1/8/8/8/8/8/8/4KR2 w F - 0 1", false,
       false},
      {"Chess960: the rook on its destination, the king's path free", "r3k3/8/8/8/8/8/8/4KR2 w F - 0 1", true, false},
      {"Chess960: king already on g1", "rk4r1/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAga - 0 1", true, true},
      {"Chess960: king g1 and rook f1 of the other wing in the king-side rook's way",
       "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", false, false},
      {"Chess960: the queen-side king path blocked by the king-side rook", "1k6/8/8/8/8/8/8/RKR5 w CA - 0 1", true,
       false},
      {"Chess960: the king-side castling rook shields c1, which the king crosses", "rkr5/8/8/8/8/8/8/RKR5 w CAca - 0 1",
       false, false},
      {"Chess960: king and rook swap on the king side; the queen side crosses the e-file",
       "2rkr3/8/8/8/8/8/8/1R3KR1 w GBec - 0 1", true, false},
  };
  Board b;
  for (const CastlingCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
    b.Set(c.fen);
    const std::vector<Move> moves = b.Legal();
    const int us = b.pos->side_to_move;
    // A castling move in the list equals its castling right bit, with index 0 for the king side
    // and 1 for the queen side.
    EXPECT_EQ(Has(moves, castle_bit[us][0]), c.king_side);
    EXPECT_EQ(Has(moves, castle_bit[us][1]), c.queen_side);
    // Castling comes after the piece moves and before the king steps, king side first.
    if (c.king_side && c.queen_side) {
      const auto ks = std::find(moves.begin(), moves.end(), static_cast<Move>(castle_bit[us][0]));
      // The queen-side move must be the very next entry, with nothing in between.
      EXPECT_EQ(ks[1], static_cast<Move>(castle_bit[us][1]));
    }
  }
}

// A right whose rook is missing must not produce castling: SetMove would move a rook that
// is not there.
TEST(Generators, CastlingRightWithoutItsRookIsNotGenerated) {
  Board b("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // Rights are written straight into the position to cover two broken states: a king-side rook
  // square that is empty on the board, and a queen-side one that is not set at all.
  b.pos->castling_info = WHITE_OO | WHITE_OOO;
  b.pos->castle_squares[WHITE].rook_kingside = H1;
  b.pos->castle_squares[WHITE].rook_queenside = NO_SQUARE;
  const std::vector<Move> moves = b.Legal();
  EXPECT_FALSE(Has(moves, WHITE_OO));
  EXPECT_FALSE(Has(moves, WHITE_OOO));
  // Only the king's steps to d1, f1, d2, e2 and f2 remain.
  EXPECT_EQ(moves.size(), 5u);
}

// The public stages, called one by one, give the same moves as the drivers.
std::vector<Move> Stages(Board& b, std::initializer_list<void (*)(MoveList*)> stages) {
  MoveList list;
  InitMoveList(&list, b.area.data(), b.pos.get());
  const int us = b.pos->side_to_move;
  // Pins are worked out here for the side to move, before the first stage runs, because the stages
  // are called without a driver.
  list.pinned = CalculatePinnedPieces(us, b.pos->king_square[us], b.pos.get());
  // Stages add to one list, so the result is their output joined in the order given.
  for (auto stage : stages) stage(&list);
  std::vector<Move> out;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) out.push_back(e->move);
  return out;
}

void ExpectStagesMatch(Board& b) {
  const std::vector<Move> legal = b.Legal();
  // In check the evasion stage alone must give the full list; the capture and quiet stages are
  // compared only when the king is not attacked.
  if (b.pos->in_check) {
    EXPECT_EQ(Stages(b, {GenerateEvasions}), legal);
    return;
  }
  EXPECT_EQ(Stages(b, {GenerateCaptures, GenerateQuietMoves}), legal);
  EXPECT_EQ(Stages(b, {GenerateCapturesAndQuietMoves}), legal);
  // The quiet stage ends with the king's quiet moves.
  const std::vector<Move> king = Stages(b, {GenerateKingQuietMoves});
  // Keeps the iterator arithmetic on the next line from going back past the start of legal.
  ASSERT_LE(king.size(), legal.size());
  // If the king stage yields five moves, they must equal the last five legal ones in the same
  // order.
  EXPECT_TRUE(std::equal(king.begin(), king.end(), legal.end() - static_cast<long>(king.size())));
  // Castling belongs to this stage too; testing for it first keeps the field readers away from
  // castling codes.
  for (Move m : king) EXPECT_TRUE(m <= BLACK_OOO || (MoveMoving(m) == KING && MoveCaptured(m) == 0));
}

// Besides the listed positions, each position one legal move later is checked, which brings in
// states set up by SetMove rather than by the FEN reader, such as fresh checks and en passant
// squares.
TEST(Generators, StagesMatchTheDrivers) {
  Board b;
  std::vector<std::string> fens = SuiteFens("perft.epd");
  for (const std::string& fen : SuiteFens("perft960.epd")) fens.push_back(fen);
  for (const ListCase& c : LIST_CASES) fens.push_back(c.fen);
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    b.Set(fen);
    ExpectStagesMatch(b);
    for (Move m : b.Legal()) {
      SetMove(b.pos.get(), m);
      ExpectStagesMatch(b);
      // The remaining moves belong to the parent position, so it has to be restored before the
      // next one is made.
      UnsetMove(b.pos.get());
    }
  }
}

}  // namespace
