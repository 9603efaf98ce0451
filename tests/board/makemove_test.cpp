// SetMove and UnsetMove, with moves built by hand from the Move encoding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "board/position_checks.h"
#include "movegen/movelist.h"
#include "support/init.h"

namespace {

class MakeUnmake : public ::testing::Test {
 protected:
  // GoogleTest runs this before the suite's first test, so the tables are set up before
  // PositionFromFen is called. A threadsafe death-test child starts the program again and passes
  // through here too.
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

struct MoveCase {
  const char* name;
  const char* fen;
  // Built as from, to, moving piece, captured piece, promotion piece. En passant names no captured
  // piece, and EP_FLAG is the caller's job: e2-e4 carries it when a black pawn on d4 can take, but
  // not from the start position.
  Move move;
};

// Positions rich in special moves; every move is legal in its position.
const MoveCase move_cases[] = {
    {"quiet knight", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", MakeMove(G1, F3, KNIGHT)},
    {"double push no flag", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", MakeMove(E2, E4, PAWN)},
    {"double push flag", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", MakeMove(E2, E4, PAWN) | EP_FLAG},
    {"en passant", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", MakeMove(D4, E3, PAWN)},
    {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MakeMove(E5, D6, PAWN)},
    {"promotion capture", "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", MakeMove(E7, D8, PAWN, ROOK, QUEEN)},
    {"underpromotion", "7k/8/8/8/8/8/4p3/K7 b - - 3 40", MakeMove(E2, E1, PAWN, 0, KNIGHT)},
    {"castle OO", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_OO},
    {"castle OOO", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_OOO},
    {"black castle OO", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK_OO},
    {"black castle OOO", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK_OOO},
    {"960 king and rook swap", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", WHITE_OO},
    {"960 king on destination", "4k3/8/8/8/8/8/8/6KR w K - 0 1", WHITE_OO},
    {"960 rook on destination", "4k3/8/8/8/8/8/8/4KR2 w K - 0 1", WHITE_OO},
    {"960 long king walk", "4k3/8/8/8/8/8/8/RKR5 w KQ - 0 1", WHITE_OO},
    {"960 queen side swap", "4k3/8/8/8/8/8/8/2RK4 w Q - 0 1", WHITE_OOO},
    {"960 queen side king home", "4k3/8/8/8/8/8/8/R1K5 w Q - 0 1", WHITE_OOO},
    {"960 black king on destination", "1r4kr/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK_OO},
    {"960 black queen side", "1r4kr/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK_OOO},
    {"rook takes rook a8", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(A1, A8, ROOK, ROOK)},
    {"rook takes rook h8", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(H1, H8, ROOK, ROOK)},
    {"rook takes rook off start", "r3k2r/8/8/r7/8/8/8/R3K2R w KQkq - 0 1", MakeMove(A1, A5, ROOK, ROOK)},
    {"bishop quiet", "1r4kr/8/8/8/8/8/8/4K1B1 w kq - 0 1", MakeMove(G1, B6, BISHOP)},
    {"rook takes 960 rook", "1r4kr/8/8/8/8/8/8/1R2K3 w kq - 0 1", MakeMove(B1, B8, ROOK, ROOK)},
    {"rook leaves start", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(A1, B1, ROOK)},
    {"king move", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(E1, F1, KING)},
    {"king capture", "4k3/8/8/8/8/8/5p2/4K3 w - - 7 9", MakeMove(E1, F2, KING, PAWN)},
    {"null move white", "4k3/8/8/8/8/8/8/4K3 w - - 5 9", NULL_MOVE},
    {"null move black clears ep", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", NULL_MOVE},
    {"giving check", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", MakeMove(A1, A8, ROOK)},
};

std::unique_ptr<Position> Play(const char* fen, Move m) {
  auto pos = PositionFromFen(fen);
  SetMove(pos.get(), m);
  return pos;
}

}  // namespace

TEST_F(MakeUnmake, EveryCaseRestoresEveryField) {
  for (const MoveCase& mc : move_cases) {
    SCOPED_TRACE(mc.name);
    auto before = PositionFromFen(mc.fen);
    auto pos = PositionFromFen(mc.fen);
    ExpectConsistent(pos.get(), "before");
    SetMove(pos.get(), mc.move);
    ExpectConsistent(pos.get(), "after SetMove");
    EXPECT_EQ(pos->halfmove_count, 1);
    // The record must hold the values from before the move, since rights, en passant square and
    // clock cannot be worked out backwards from the move itself. In the king capture row it keeps
    // hm_clock 7 while the position's own clock falls to 0.
    EXPECT_EQ(pos->history[0].move, mc.move);
    EXPECT_EQ(pos->history[0].poskey, before->poskey);
    EXPECT_EQ(pos->history[0].pawnkey, before->pawnkey);
    EXPECT_EQ(pos->history[0].ep_square, before->ep_square);
    EXPECT_EQ(pos->history[0].castling_info, before->castling_info);
    EXPECT_EQ(pos->history[0].hm_clock, before->hm_clock);
    EXPECT_EQ(pos->side_to_move, before->side_to_move ^ 1);
    UnsetMove(pos.get());
    ExpectSamePosition(pos.get(), before.get(), "after UnsetMove");
  }
}

TEST_F(MakeUnmake, SequenceUnwindsWithHistory) {
  // A game with castling both ways, en passant, a promotion with capture and null moves.
  auto pos = PositionFromFen("r3k2r/1ppp4/8/8/4p3/8/PPPP1PPP/R3K2R w KQkq - 0 1");
  // The sides alternate strictly, and NULL_MOVE uses up a turn like any other move: the first one
  // is Black's, the second White's. Adding or dropping a single entry would hand all later moves
  // to the wrong side.
  const Move moves[] = {
      MakeMove(D2, D4, PAWN) | EP_FLAG,  // the e4 pawn can take on d3
      MakeMove(E4, D3, PAWN),            // en passant
      WHITE_OO,
      NULL_MOVE,
      MakeMove(C2, D3, PAWN, PAWN),
      BLACK_OOO,
      MakeMove(D3, D4, PAWN),
      MakeMove(B7, B5, PAWN),
      MakeMove(A2, A4, PAWN) | EP_FLAG,
      MakeMove(B5, A4, PAWN, PAWN),
      MakeMove(B2, B3, PAWN),
      MakeMove(A4, B3, PAWN, PAWN),
      NULL_MOVE,
      MakeMove(B3, B2, PAWN),
      MakeMove(F1, E1, ROOK),
      MakeMove(B2, A1, PAWN, ROOK, QUEEN),
  };
  std::vector<std::unique_ptr<Position>> snapshots;
  for (Move m : moves) {
    // Saved before SetMove, so snapshots[i] is the position in which moves[i] was played; the
    // unwinding loop relies on this pairing.
    auto copy = NewPosition();
    std::memcpy(static_cast<void*>(copy.get()), pos.get(), sizeof(Position));
    snapshots.push_back(std::move(copy));
    SetMove(pos.get(), m);
    ExpectConsistent(pos.get(), "sequence");
  }
  // board stores the piece type without its colour: this queen is Black's, promoted by taking the
  // rook on a1.
  EXPECT_EQ(pos->board[A1], QUEEN);
  EXPECT_EQ(pos->king_square[WHITE], G1);
  EXPECT_EQ(pos->king_square[BLACK], C8);
  EXPECT_EQ(pos->castling_info, 0);
  // Sixteen moves give indexes 15 down to 0. The index has to be signed, because an unsigned one
  // never drops below zero and the loop would not end.
  for (int i = static_cast<int>(std::size(moves)) - 1; i >= 0; --i) {
    UnsetMove(pos.get());
    ExpectSamePosition(pos.get(), snapshots[i].get(), "unwinding");
  }
}

TEST_F(MakeUnmake, DoublePushKeysWithAndWithoutFlag) {
  auto start = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  auto plain = Play("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", MakeMove(E2, E4, PAWN));
  EXPECT_EQ(plain->ep_square, NO_SQUARE);
  // XOR takes the pawn off e2 and puts it on e4, and nothing else may change: zobrist_ep stays out
  // because no black pawn can capture.
  EXPECT_EQ(plain->pawnkey, start->pawnkey ^ zobrist_piece[WHITE][PAWN - 1][E2] ^ zobrist_piece[WHITE][PAWN - 1][E4]);

  auto base = PositionFromFen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  auto flagged = Play("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", MakeMove(E2, E4, PAWN) | EP_FLAG);
  EXPECT_EQ(flagged->ep_square, E3);
  const uint64_t pawn_change = zobrist_piece[WHITE][PAWN - 1][E2] ^ zobrist_piece[WHITE][PAWN - 1][E4];
  // zobrist_ep enters both keys, zobrist_side only poskey. The en passant value has no file index,
  // so it records that a capture is possible, not on which file.
  EXPECT_EQ(flagged->pawnkey, base->pawnkey ^ pawn_change ^ zobrist_ep);
  EXPECT_EQ(flagged->poskey, base->poskey ^ pawn_change ^ zobrist_ep ^ zobrist_side);
}

TEST_F(MakeUnmake, WorkedEffects) {
  {
    // The move names e3 as its target and no captured piece, so SetMove has to find the victim on
    // e4 and take it out of board, pieces and material. The move number goes from 1 to 2 because
    // Black moved.
    auto before = PositionFromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    auto pos = Play("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", MakeMove(D4, E3, PAWN));
    EXPECT_EQ(pos->board[E4], NO_PIECE);
    EXPECT_EQ(pos->board[E3], PAWN);
    EXPECT_EQ(pos->material[WHITE], before->material[WHITE] - 100);
    EXPECT_EQ(pos->pieces[WHITE][PAWN], 0u);
    EXPECT_EQ(pos->hm_clock, 0);
    EXPECT_EQ(pos->movenumber, 2);
  }
  {
    auto before = PositionFromFen("3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1");
    auto pos = Play("3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0x14CD3B);
    // Black loses the rook's 520. White trades a pawn worth 100 for a queen, so a gain of 850 puts
    // the queen at 950. The move number stays at 1 because it rises only after Black's turn.
    EXPECT_EQ(pos->material[BLACK], before->material[BLACK] - 520);
    EXPECT_EQ(pos->material[WHITE], before->material[WHITE] + 850);
    EXPECT_EQ(pos->board[D8], QUEEN);
    EXPECT_EQ(pos->in_check, 1);
    EXPECT_EQ(pos->movenumber, 1);
  }
  struct Rights {
    const char* fen;
    Move move;
    // The castling move constants double as rights bits. Rook a1xa8 removes both queen-side
    // rights, since one rook leaves its start square and the other is taken on its own, and the
    // two king-side bits remain.
    int rights_after;
  };
  const Rights rights[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(A1, A8, ROOK, ROOK), WHITE_OO | BLACK_OO},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(H1, H8, ROOK, ROOK), WHITE_OOO | BLACK_OOO},
      {"r3k2r/8/8/r7/8/8/8/R3K2R w KQkq - 0 1", MakeMove(A1, A5, ROOK, ROOK), WHITE_OO | BLACK_OO | BLACK_OOO},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(A1, B1, ROOK), WHITE_OO | BLACK_OO | BLACK_OOO},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MakeMove(E1, F1, KING), BLACK_OO | BLACK_OOO},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_OOO, BLACK_OO | BLACK_OOO},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK_OO, WHITE_OO | WHITE_OOO},
      {"1r4kr/8/8/8/8/8/6B1/4K3 w kq - 0 1", MakeMove(G2, B7, BISHOP), BLACK_OO | BLACK_OOO},
      {"1r4kr/8/8/8/8/8/8/R3K3 w kq - 0 1", MakeMove(A1, A2, ROOK), BLACK_OO | BLACK_OOO},
  };
  for (const Rights& r : rights) {
    auto pos = Play(r.fen, r.move);
    EXPECT_EQ(pos->castling_info, r.rights_after) << r.fen;
  }
  // Black's queen-side rook starts on b8 here, so the right must follow the rook squares stored in
  // the position, not a fixed a8.
  auto taken = Play("1r4kr/8/8/8/8/8/8/1R2K3 w kq - 0 1", MakeMove(B1, B8, ROOK, ROOK));
  EXPECT_EQ(taken->castling_info, BLACK_OO) << "capture on a Chess960 queen-side rook square";
}

TEST_F(MakeUnmake, CastlingSquaresAndSums) {
  struct Castle {
    const char* fen;
    Move move;
    int king_to, rook_to, rook_from, delta;
  };
  const Castle castles[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_OO, G1, F1, H1, 21},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE_OOO, C1, D1, A1, 23},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK_OO, G8, F8, H8, 21},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK_OOO, C8, D8, A8, 23},
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", WHITE_OO, G1, F1, G1, 21},
      {"4k3/8/8/8/8/8/8/6KR w K - 0 1", WHITE_OO, G1, F1, H1, 21},
      {"4k3/8/8/8/8/8/8/2RK4 w Q - 0 1", WHITE_OOO, C1, D1, C1, 23},
  };
  for (const Castle& c : castles) {
    SCOPED_TRACE(c.fen);
    auto before = PositionFromFen(c.fen);
    const int side = before->side_to_move;
    const int king_from = before->king_square[side];
    auto pos = Play(c.fen, c.move);
    EXPECT_EQ(pos->king_square[side], c.king_to);
    EXPECT_EQ(pos->pieces[side][KING], SquareBit(c.king_to));
    EXPECT_TRUE(pos->pieces[side][ROOK] & SquareBit(c.rook_to));
    EXPECT_EQ(pos->board[c.king_to], KING);
    EXPECT_EQ(pos->board[c.rook_to], ROOK);
    // Taking the start squares out of the old sum leaves only the landing values of king and rook
    // in delta, so 21 recurs for each king-side row. When king f1 and rook g1 change places, king
    // on g1 plus rook on f1 must make 21.
    const int removed = pst[side][KING - 1][king_from] + pst[side][ROOK - 1][c.rook_from];
    EXPECT_EQ(pos->posq[side] - (before->posq[side] - removed), c.delta);
    EXPECT_EQ(pos->hm_clock, before->hm_clock + 1);
  }
}

TEST_F(MakeUnmake, NullMoveAndClocks) {
  auto before = PositionFromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 7 12");
  auto pos = Play("4k3/8/8/8/3pP3/8/8/4K3 b - e3 7 12", NULL_MOVE);
  EXPECT_EQ(pos->side_to_move, WHITE);
  EXPECT_EQ(pos->ep_square, NO_SQUARE);
  EXPECT_EQ(pos->poskey, before->poskey ^ zobrist_side ^ zobrist_ep);
  EXPECT_EQ(pos->pawnkey, before->pawnkey ^ zobrist_ep);
  // A null move counts as a quiet half-move, 7 to 8, and as Black's turn it also lifts the move
  // number from 12 to 13. White's null move then leaves 13 alone.
  EXPECT_EQ(pos->hm_clock, 8);
  EXPECT_EQ(pos->movenumber, 13);
  SetMove(pos.get(), NULL_MOVE);
  EXPECT_EQ(pos->movenumber, 13);
  EXPECT_EQ(pos->hm_clock, 9);

  // hm_clock: reset by captures and pawn moves only.
  auto game = PositionFromFen("4k3/8/8/8/8/2n5/4P3/R3K3 w - - 10 30");
  SetMove(game.get(), MakeMove(A1, A2, ROOK));
  EXPECT_EQ(game->hm_clock, 11);
  SetMove(game.get(), MakeMove(C3, D5, KNIGHT));
  EXPECT_EQ(game->hm_clock, 12);
  EXPECT_EQ(game->movenumber, 31);
  SetMove(game.get(), MakeMove(E2, E3, PAWN));
  EXPECT_EQ(game->hm_clock, 0);
  // The clock already stands at 0, so a capture that failed to reset it would show as 1.
  SetMove(game.get(), MakeMove(D5, E3, KNIGHT, PAWN));
  EXPECT_EQ(game->hm_clock, 0);
}

using MakeUnmakeDeathTest = MakeUnmake;

// The alias gives these tests a suite name ending in DeathTest, which GoogleTest runs ahead of
// other suites. Each statement runs in a child process, so the state it damages does not reach the
// next check.
TEST_F(MakeUnmakeDeathTest, FailedChecksEndTheProcessWithTheirExpression) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A null move while in check leaves the mover's king attacked.
  EXPECT_DEATH(Play("4k3/8/8/8/8/8/8/4K2r w - - 0 1", NULL_MOVE), "position:[0-9]+: SetMove: Assertion `AssertNotInCheck\\(pos, m\\)' failed");
  EXPECT_DEATH(
      {
        auto pos = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        pos->poskey ^= 1;
        SetMove(pos.get(), MakeMove(E1, E2, KING));
      },
      "Assertion `pos->poskey == CalculatePositionKey\\(pos\\)' failed");
  EXPECT_DEATH(
      {
        auto pos = PositionFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
        pos->pawnkey ^= 1;
        SetMove(pos.get(), MakeMove(E2, E3, PAWN));
      },
      "Assertion `pos->pawnkey == CalculatePawnKey\\(pos\\)' failed");
  // SetMove writes its record at history[halfmove_count], so a count of HISTORY_SIZE leaves no
  // slot for it.
  EXPECT_DEATH(
      {
        auto pos = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        pos->halfmove_count = HISTORY_SIZE;
        SetMove(pos.get(), NULL_MOVE);
      },
      "HISTORY_SIZE");
  // None of these three is playable: NO_MOVE, two castling bits joined into what can only be a
  // rights mask, and a black castling with White to move.
  EXPECT_DEATH(Play("4k3/8/8/8/8/8/8/4K3 w - - 0 1", NO_MOVE), "SetMove: Assertion");
  EXPECT_DEATH(Play("4k3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE_OO | BLACK_OO), "SetMove: Assertion");
  EXPECT_DEATH(Play("4k3/8/8/8/8/8/8/4K3 w - - 0 1", BLACK_OO), "SetMove: Assertion");
  // A fresh position has made no moves, so there is no record to go back to. The temporary owner
  // lives until the full expression ends, which keeps the pointer valid during the call.
  EXPECT_DEATH(UnsetMove(PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").get()), "UnsetMove: Assertion");
}

// Two legal moves put a rook on h2 that checks the king on d2, and White's null move ignores the
// check. The printed FEN shows the board after that null move: Black to move, clock 3 after three
// quiet half-moves, move number 2.
TEST_F(MakeUnmakeDeathTest, FailedKingCheckPrintsDiagramAndHistory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The diagnostic goes to standard output; send it to standard error so the test can see it.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        auto pos = PositionFromFen("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
        SetMove(pos.get(), MakeMove(E1, D2, KING));
        SetMove(pos.get(), MakeMove(H1, H2, ROOK));
        SetMove(pos.get(), NULL_MOVE);
      },
      "#   FEN: 4k3/8/8/8/8/8/3K3r/8 b - - 3 2\n(.|\n)*# e1d2\n# h1h2\n# 0000\n(.|\n)*"
      "Assertion `AssertNotInCheck\\(pos, m\\)' failed");
}

namespace {

// Walks the legal move tree to the given depth; at every node each move is made, the result
// checked against its from-scratch values, unmade, and the position compared field by field.
void WalkTree(Position* pos, int depth, long* nodes) {
  // Each level of the recursion has its own array for its list, so deeper calls cannot overwrite
  // the moves still being walked here.
  MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  auto before = NewPosition();
  std::memcpy(static_cast<void*>(before.get()), pos, sizeof(Position));
  for (const MoveEntry* e = list.begin; e != list.end; ++e) {
    SetMove(pos, e->move);
    ++*nodes;
    ExpectConsistent(pos);
    EXPECT_EQ(pos->history[pos->halfmove_count - 1].move, e->move);
    if (depth > 1) WalkTree(pos, depth - 1, nodes);
    UnsetMove(pos);
    ExpectSamePosition(pos, before.get());
    // HasFailure covers the whole running test, so one failure stops the walk at its next check.
    // The move has been undone by then, and each outer level adds its own move while returning,
    // which gives the path from the deepest move back to the root.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "first failure after move " << std::hex << e->move;
      return;
    }
  }
}

}  // namespace

TEST_F(MakeUnmake, EveryGeneratedMoveRestoresEveryField) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
      // Chess960: king and rook on each other's destination, king already home, one wing only.
      "1rk3r1/8/8/8/8/8/8/1RK3R1 w GBgb - 0 1",
      "5rkr/8/8/8/8/8/8/5RKR w HFhf - 0 1",
      "r4rk1/8/8/8/8/8/8/R4RK1 b Aa - 3 20",
      "2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1",
      "qrkbbrnn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBRNN w FBfb - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    auto pos = PositionFromFen(fen);
    long nodes = 0;
    WalkTree(pos.get(), 2, &nodes);
    // Guards against an empty pass: without generated moves the walk would compare nothing and
    // still succeed.
    EXPECT_GT(nodes, 0);
  }
  // Null moves between the plies.
  auto pos = PositionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  auto before = NewPosition();
  std::memcpy(static_cast<void*>(before.get()), pos.get(), sizeof(Position));
  // The null move's record takes history[0], so the walk's records start at history[1] and must
  // come off without disturbing it. WalkTree undoes just its own moves, which leaves the null move
  // for the final UnsetMove.
  SetMove(pos.get(), NULL_MOVE);
  long nodes = 0;
  WalkTree(pos.get(), 1, &nodes);
  UnsetMove(pos.get());
  ExpectSamePosition(pos.get(), before.get());
}
