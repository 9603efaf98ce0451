#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/display.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/position_checks.h"
#include "support/init.h"

namespace {

class FenInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string Fen(const Position* pos) {
  char text[FEN_BUFFER_SIZE];
  WriteFen(pos, text);
  return text;
}

}  // namespace

TEST_F(FenInput, StartFenEqualsStartPosition) {
  auto start = NewPosition();
  SetStartPosition(start.get());
  for (int version : {0, 1, 3}) {
    auto pos = NewPosition();
    int fen_version = version;
    ASSERT_EQ(ParseFen(pos.get(), START_FEN, &fen_version), 1);
    EXPECT_EQ(fen_version, version);
    ExpectSamePosition(pos.get(), start.get());
  }
  // Shredder letters name the same rooks and switch the notation to Chess960.
  auto pos = NewPosition();
  int fen_version = 0;
  ASSERT_EQ(ParseFen(pos.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", &fen_version), 1);
  EXPECT_EQ(fen_version, 2);
  ExpectSamePosition(pos.get(), start.get());
}

TEST_F(FenInput, RoundTrips) {
  // Standard FENs come back as the same text; the others as the same position.
  const char* standard[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3 0 3",
      "4k3/8/8/8/8/8/8/4K3 b - - 99 250",
      "4k3/8/8/8/8/8/8/4K3 w - - 2147479000 2147479000",
  };
  const char* others[] = {
      // X-FEN: K and Q name the outermost rooks.
      "rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w KQkq - 0 1",
      "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1",
      // Shredder letters.
      "bnrbkrqn/pppppppp/8/8/8/8/PPPPPPPP/BNRBKRQN w FCfc - 0 1",
      "qrkbbrnn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBRNN w FBfb - 4 9",
      "nrk3rb/8/8/8/8/8/8/NRK3RB b GBg - 0 1",
      "4k3/8/8/8/8/8/8/5KR1 w G - 0 1",
  };
  for (const char* fen : standard) {
    auto first = PositionFromFen(fen);
    ExpectConsistent(first.get(), fen);
    EXPECT_EQ(Fen(first.get()), fen);
    auto second = PositionFromFen(Fen(first.get()).c_str());
    ExpectSamePosition(second.get(), first.get(), fen);
  }
  for (const char* fen : others) {
    auto first = PositionFromFen(fen);
    ExpectConsistent(first.get(), fen);
    auto second = PositionFromFen(Fen(first.get()).c_str());
    ExpectSamePosition(second.get(), first.get(), fen);
  }
}

TEST_F(FenInput, CastlingFields) {
  struct Case {
    const char* fen;
    int rights;
    int white_kingside, white_queenside, black_kingside, black_queenside;
    int fen_version;
  };
  const Case cases[] = {
      {START_FEN, 15, H1, A1, H8, A8, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 0},
      // Chess960 with the king on b1 between the rooks a1 and c1.
      {"rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w KQkq - 0 1", 15, C1, A1, C8, A8, 0},
      {"rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w CAca - 0 1", 15, C1, A1, C8, A8, 2},
      // An inner rook by letter, the outer one by X-FEN letter.
      {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w GBgb - 0 1", 15, G1, B1, G8, B8, 2},
      {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w Kk - 0 1", 5, H1, NO_SQUARE, H8, NO_SQUARE, 0},
      // A letter on the king's file is ignored.
      {"4k2r/8/8/8/8/8/8/4K2R w EHe - 0 1", 1, H1, NO_SQUARE, NO_SQUARE, NO_SQUARE, 2},
      // Mended: rights whose rook is missing, of the wrong colour, on the wrong side, or whose king
      // has left its first rank are dropped.
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 0},
      {"4k2r/8/8/8/8/8/8/4K2r w K - 0 1", 0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 0},
      {"4k3/8/8/8/8/8/8/R5KR w KQ - 0 1", 3, H1, A1, NO_SQUARE, NO_SQUARE, 0},
      {"4k3/8/8/8/8/8/8/6RK w K - 0 1", 0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 0},
      {"4k3/8/8/8/8/8/8/6RK w Q - 0 1", 2, NO_SQUARE, G1, NO_SQUARE, NO_SQUARE, 0},
      {"r6r/8/8/4k3/8/8/8/R3K2R w KQkq - 0 1", 3, H1, A1, NO_SQUARE, NO_SQUARE, 0},
      {"4k3/8/8/8/8/8/8/4K1NR w G - 0 1", 0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 2},
      {"4k3/8/8/8/8/8/8/4K2R w B - 0 1", 0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 2},
      // Each letter on its own: one naming a square without a rook is dropped alone and never
      // replaces a right another letter gave, before or after it.
      {"4k3/8/8/8/8/8/8/RN2K2R w HAB - 0 1", 3, H1, A1, NO_SQUARE, NO_SQUARE, 2},
      {"4k3/8/8/8/8/8/8/RN2K2R w BHA - 0 1", 3, H1, A1, NO_SQUARE, NO_SQUARE, 2},
      {"4k3/8/8/8/8/8/8/R3KN1R w HFA - 0 1", 3, H1, A1, NO_SQUARE, NO_SQUARE, 2},
      {"rn2k2r/8/8/8/8/8/8/4K3 w hab - 0 1", 12, NO_SQUARE, NO_SQUARE, H8, A8, 2},
      {"r3kn1r/8/8/8/8/8/8/4K3 b hfa - 0 1", 12, NO_SQUARE, NO_SQUARE, H8, A8, 2},
      // A letter naming a rook of the other colour gives no right and takes none.
      {"4k3/8/8/8/8/8/8/Rr2K2R w HAB - 0 1", 3, H1, A1, NO_SQUARE, NO_SQUARE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    auto pos = NewPosition();
    int version = 0;
    ASSERT_EQ(ParseFen(pos.get(), c.fen, &version), 1);
    EXPECT_EQ(pos->castling_info, c.rights);
    EXPECT_EQ(pos->castle_squares[WHITE].rook_kingside, c.white_kingside);
    EXPECT_EQ(pos->castle_squares[WHITE].rook_queenside, c.white_queenside);
    EXPECT_EQ(pos->castle_squares[BLACK].rook_kingside, c.black_kingside);
    EXPECT_EQ(pos->castle_squares[BLACK].rook_queenside, c.black_queenside);
    EXPECT_EQ(pos->castle_squares[WHITE].king_start, pos->king_square[WHITE]);
    EXPECT_EQ(version, c.fen_version);
  }
}

TEST_F(FenInput, EnPassantField) {
  struct Case {
    const char* fen;
    int ep_square;
  };
  const Case cases[] = {
      // After 1.e4 no black pawn can take.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", NO_SQUARE},
      // A black pawn on d4 can, whatever White has on d2 and f2.
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", E3},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", E3},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", E6},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1", NO_SQUARE},
      // Mended: no pawn on the landing square (the e6 case of a pawn taken from an empty e5).
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", NO_SQUARE},
      // The wrong rank for the side to move, a bad rank character, an occupied square.
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1", NO_SQUARE},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e9 0 1", NO_SQUARE},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e 0 1", NO_SQUARE},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - i6 0 1", NO_SQUARE},
      {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", NO_SQUARE},
      {"4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6 0 1", NO_SQUARE},
      // The capturing pawn pinned along the rank, and two pawns on the rank.
      {"8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1", NO_SQUARE},
      {"8/8/8/K2PpP1r/8/8/8/7k w - e6 0 1", E6},
      // Pinned along a file: no capture.
      {"4r2k/8/8/3pP3/8/8/8/4K3 w - d6 0 1", NO_SQUARE},
      // Mended: pinned along the diagonal through the skipped square, the capture stays on it.
      {"7b/8/8/4Pp2/8/2K5/8/k7 w - f6 0 1", F6},
      {"8/6K1/8/4Pp2/8/2b5/8/k7 w - f6 0 1", F6},
      // Pinned along the other diagonal: no capture.
      {"1b6/8/8/4Pp2/5K2/8/8/k7 w - f6 0 1", NO_SQUARE},
      // Mended: the push uncovered a check through its start square.
      {"4K3/8/8/4Pp1b/8/8/8/k7 w - f6 0 1", NO_SQUARE},
      // A check by the pushed pawn itself is answered by taking it.
      {"8/8/8/4Pp2/6K1/8/8/k7 w - f6 0 1", F6},
      // Mended: a check by another piece that the capture would only block. No game reaches it
      // and the evasion generator offers no capture, so the square is dropped.
      {"krbn4/ppp1q1pp/8/3pPpP1/NKBR4/8/8/8 w k d6 2 1", NO_SQUARE},
      {"8/8/8/6Q1/3pP3/8/8/2k4K b - e3 0 1", NO_SQUARE},
      {"8/8/8/8/3pP3/k6R/8/7K b - e3 0 1", NO_SQUARE},
      // The same squares, kept once the check is gone.
      {"krbn4/ppp3pp/8/3pPpP1/NKBR4/8/8/8 w k d6 2 1", D6},
      {"8/8/8/8/3pP3/8/8/2k4K b - e3 0 1", E3},
  };
  for (const Case& c : cases) {
    auto pos = NewPosition();
    int version = 0;
    ASSERT_EQ(ParseFen(pos.get(), c.fen, &version), 1) << c.fen;
    EXPECT_EQ(pos->ep_square, c.ep_square) << c.fen;
    ExpectConsistent(pos.get(), c.fen);
  }

  // After 1.e4 the FEN key equals the key of the start position after e2-e4 without a flag.
  auto played = NewPosition();
  SetStartPosition(played.get());
  SetMove(played.get(), MakeMove(E2, E4, PAWN));
  auto read = PositionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(read->poskey, played->poskey);
  EXPECT_EQ(read->pawnkey, played->pawnkey);
}

TEST_F(FenInput, ClocksAndShortFens) {
  struct Case {
    const char* fen;
    int hm_clock, movenumber;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 30", 12, 30},
      {"4k3/8/8/8/8/8/8/4K3 w - - abc abc", 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 7x 9y", 7, 9},
      {"  4k3/8/8/8/8/8/8/4K3   w  -  -  3   4  ", 3, 4},
      {"4k3/8/8/8/8/8/8/4K3\tw\t-\t-\t3\t4\n", 3, 4},
      // Mended: four-field FENs default the clocks, and a move list is never read as clocks.
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 5", 5, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - moves e1e2 e8e7", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 6 moves e1e2", 6, 1},
      // Mended: values that do not fit give the defaults instead of overflowing.
      {"4k3/8/8/8/8/8/8/4K3 w - - 12345678901234567890 12345678901234567890", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 2147483647 2147483648", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 00000000000000000000000042 1", 42, 1},
  };
  for (const Case& c : cases) {
    auto pos = NewPosition();
    int version = 0;
    ASSERT_EQ(ParseFen(pos.get(), c.fen, &version), 1) << c.fen;
    EXPECT_EQ(pos->hm_clock, c.hm_clock) << c.fen;
    EXPECT_EQ(pos->movenumber, c.movenumber) << c.fen;
    EXPECT_EQ(pos->side_to_move, WHITE);
  }
}

TEST_F(FenInput, RejectedFenKeepsThePreviousPosition) {
  const char* rejected[] = {
      "",
      "   ",
      "4k3/8/8/8/8/8/8/4K3",
      "4k3/8/8/8/8/8/8/4K3 w",
      "4k3/8/8/8/8/8/8/4K3 w -",
      "4k3/8/8/8/8/8/8/4K3 w - moves e1e2",
      // Placement running past a rank or past the board.
      "4k4/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3p w - - 0 1",
      "ppppppppp/8/8/8/8/8/8/4K2k w - - 0 1",
      "4k3/8/8/8/8/8/8/44K w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",
      // Kings: none, or two.
      "8/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
      "3kk3/8/8/8/8/8/8/4K3 w - - 0 1",
      // Pawns on an end rank.
      "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
      // Too many pieces or pawns.
      "4k3/8/8/8/8/NNN5/PPPPPPPP/RNBQKBNR w - - 0 1",
      "4k3/8/8/8/7P/8/PPPPPPPP/4K3 w - - 0 1",
      // The side not to move in check.
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
      "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1",
      "8/8/8/8/8/8/8/3Kk3 w - - 0 1",
  };
  auto reference = PositionFromFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 4 20");
  SetMove(reference.get(), MakeMove(E5, D6, PAWN));
  for (const char* fen : rejected) {
    auto pos = NewPosition();
    std::memcpy(static_cast<void*>(pos.get()), reference.get(), sizeof(Position));
    int version = 1;
    EXPECT_EQ(ParseFen(pos.get(), fen, &version), 0) << fen;
    EXPECT_EQ(version, 1);
    ExpectSamePosition(pos.get(), reference.get(), fen);
  }
  // A rejected Chess960 FEN does not switch the notation either.
  int version = 0;
  auto pos = NewPosition();
  EXPECT_EQ(ParseFen(pos.get(), "4k3/8/8/8/8/8/8/4RK1R w H - 0 1", &version), 0);
  EXPECT_EQ(version, 0);
}

TEST_F(FenInput, AcceptedEdgeShapes) {
  // Short ranks leave their remaining squares empty; unknown characters are ignored.
  auto pos = PositionFromFen("4k/8/8/8/8/8/8/4K w - - 0 1");
  EXPECT_EQ(Fen(pos.get()), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  pos = PositionFromFen("4kx3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(Fen(pos.get()), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  // Anything but "w" is Black.
  pos = PositionFromFen("4k3/8/8/8/8/8/8/4K3 x - - 0 1");
  EXPECT_EQ(pos->side_to_move, BLACK);
  // The side to move may be in check; the flag says so.
  pos = PositionFromFen("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
  EXPECT_EQ(pos->in_check, 1);
  // Sixteen pieces with eight pawns are fine.
  pos = PositionFromFen(START_FEN);
  EXPECT_EQ(pos->in_check, 0);
}

TEST(FenVersion, Names) {
  EXPECT_EQ(ParseFenVersion("Standard"), 0);
  EXPECT_EQ(ParseFenVersion("Standardish"), 0);
  EXPECT_EQ(ParseFenVersion("X-FEN"), 1);
  EXPECT_EQ(ParseFenVersion("Chess960"), 2);
  EXPECT_EQ(ParseFenVersion("Chess960xyz"), 2);
  EXPECT_EQ(ParseFenVersion("Arena"), 3);
  EXPECT_EQ(ParseFenVersion("standard"), 3);
  EXPECT_EQ(ParseFenVersion("Chess96"), 3);
  EXPECT_EQ(ParseFenVersion(""), 3);
}
