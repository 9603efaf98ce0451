/*
 * Checks the attack lookup tables against slow, independent computations: slider attacks against a
 * walk along each ray, masks against the squares that can change an attack set, knight and king
 * sets against file and rank distances. Values worked out by hand stand beside these sweeps and
 * pin down edges, corners and argument order. The table tests share a fixture whose suite setup
 * runs before the first of them. The last test needs no tables: it runs the generator program and
 * compares its output with the source file in the tree.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "board/attacks.h"
#include "support/init.h"
#include "support/squares.h"

namespace {

class AttackTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

// Reference: walk each ray square by square on the full board.
Bitboard RayWalk(int s, int k, Bitboard occ) {
  // File and rank steps per line kind, in the order the tables are indexed: 0 rank, 1 file, 2
  // antidiagonal, 3 diagonal. The sign loop adds the opposite direction, so four steps cover all
  // eight rays.
  static constexpr int df[4] = {1, 0, -1, 1};
  static constexpr int dr[4] = {0, 1, 1, 1};
  Bitboard attacks = 0;
  for (int sign : {1, -1}) {
    int f = FileOf(s) + sign * df[k], r = RankOf(s) + sign * dr[k];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += sign * df[k], r += sign * dr[k]) {
      attacks |= SquareBit(r * 8 + f);
      // The blocker's square is added before the walk stops, so it counts as attacked whatever
      // stands there. The walk starts one step away from s, so a bit on s itself changes nothing.
      if (occ & SquareBit(r * 8 + f)) break;
    }
  }
  return attacks;
}

}  // namespace

TEST_F(AttackTables, SlidersMatchRayWalkOnRandomOccupancies) {
  // The fixed seed gives the same occupancies on every run, so a failure can be repeated.
  std::mt19937_64 rng(2024);
  for (int s = 0; s < 64; ++s) {
    for (int i = 0; i < 2000; ++i) {
      Bitboard occ = rng();
      // Varies the density: about half the squares are occupied when i % 3 is 0, a quarter when it
      // is 1, an eighth when it is 2. Thinner boards let rays run further before they are blocked.
      if (i % 3 == 1) occ &= rng();
      if (i % 3 == 2) occ &= rng() & rng();
      if (i == 0) occ = 0;
      if (i == 1) occ = ~Bitboard{0};
      for (int k = 0; k < 4; ++k) ASSERT_EQ(LineAttacks(s, k, occ), RayWalk(s, k, occ)) << square_name[s] << " kind " << k << " occ " << std::hex << occ;
      ASSERT_EQ(QueenAttacks(s, occ), RayWalk(s, 0, occ) | RayWalk(s, 1, occ) | RayWalk(s, 2, occ) | RayWalk(s, 3, occ));
    }
  }
}

TEST_F(AttackTables, FixedRowsAreUsedExactly) {
  struct Row {
    int square, kind;
    Bitboard mask;
    uint64_t magic;
  };
  // Mask bits follow r * 8 + f: 0x7E for A1 along the rank is bits 1 to 6, B1 to G1, without A1
  // itself and without the edge square H1. A1 has no antidiagonal, hence the zero mask.
  const Row rows[] = {
      {A1, 0, 0x000000000000007Eull, 0xCA073AFA0C6BC402ull}, {A1, 1, 0x0001010101010100ull, 0x2F8C80C02190E818ull},
      {A1, 2, 0x0000000000000000ull, 0xC70D190306550577ull}, {A1, 3, 0x0040201008040200ull, 0xDC10A006058A05B3ull},
      {D4, 0, 0x0000000076000000ull, 0x23D272913AF38E13ull}, {D4, 1, 0x0008080800080800ull, 0xDB3AC8D34C0CC286ull},
      {D4, 2, 0x0000020400102000ull, 0x50060256DFDD98A3ull}, {D4, 3, 0x0040201000040200ull, 0x0074D92BDF8348FEull},
      {H8, 0, 0x7E00000000000000ull, 0x49D454F5B095A752ull}, {H8, 1, 0x0080808080808000ull, 0xACBF00301D2480BDull},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(line_masks[row.square][row.kind], row.mask) << square_name[row.square] << " " << row.kind;
    EXPECT_EQ(line_magics[row.square][row.kind], row.magic) << square_name[row.square] << " " << row.kind;
  }
}

TEST_F(AttackTables, MasksHoldOnlyInnerSquaresAndMagicsAreCollisionFree) {
  for (int s = 0; s < 64; ++s) {
    for (int k = 0; k < 4; ++k) {
      const Bitboard mask = line_masks[s][k];
      EXPECT_EQ(mask & SquareBit(s), 0u);
      // A full line has eight squares; without the slider and the far edge at most six remain, so
      // a mask has at most 64 subsets.
      EXPECT_LE(CountSquares(mask), 6);
      // Inner squares are the ray squares whose occupancy can change the attack set.
      Bitboard inner = 0;
      for (Bitboard ray = RayWalk(s, k, 0); ray;) {
        const int t = PopFirstSquare(ray);
        // Puts a lone blocker on each ray square in turn. From A1 along the rank, D1 cuts off E1
        // to H1 and is inner; H1 cuts off nothing and stays out.
        if (RayWalk(s, k, SquareBit(t)) != RayWalk(s, k, 0)) inner |= SquareBit(t);
      }
      EXPECT_EQ(mask, inner) << square_name[s] << " " << k;
      uint64_t seen = 0;
      Bitboard e = 0;
      do {
        // One bit per index, so the index must stay below 64 for the shift to be defined. Two
        // subsets with one index fail here even if their attack sets are equal.
        const uint64_t bit = uint64_t{1} << LineIndex(e, line_magics[s][k]);
        ASSERT_EQ(seen & bit, 0u) << square_name[s] << " " << k;
        seen |= bit;
        // Steps to the next subset of mask: for binary 110 the values run 0, 010, 100, 110 and
        // back to 0, which ends the loop. Testing at the bottom lets an empty mask still check its
        // one subset.
        e = (e - mask) & mask;
      } while (e);
    }
  }
}

TEST_F(AttackTables, WorkedSliderValues) {
  EXPECT_EQ(LineAttacks(A1, LINE_RANK, SquareBit(A1)), Squares({B1, C1, D1, E1, F1, G1, H1}));
  EXPECT_EQ(LineAttacks(A1, LINE_RANK, Squares({A1, D1})), Squares({B1, C1, D1}));
  EXPECT_EQ(LineAttacks(A1, LINE_RANK, Squares({A1, H1})), LineAttacks(A1, LINE_RANK, SquareBit(A1)));
  for (Bitboard occ : {Bitboard{0}, ~Bitboard{0}, Bitboard{0x00FF00FF00FF00FFull}}) {
    // 0xFF00 is the second rank: an attack from H1 along the first must not run on into A2.
    EXPECT_EQ(LineAttacks(H1, LINE_RANK, occ) & 0xFF00ull, 0u);
    EXPECT_EQ(LineAttacks(A1, LINE_ANTIDIAG, occ), 0u);
  }
  EXPECT_EQ(LineAttacks(D4, LINE_DIAG, 0), Squares({A1, B2, C3, E5, F6, G7, H8}));
  EXPECT_EQ(LineAttacks(D4, LINE_DIAG, Squares({B2, F6})), Squares({B2, C3, E5, F6}));
}

TEST_F(AttackTables, SquareLineBetweenAndPath) {
  EXPECT_EQ(square_line[A1][H8], LINE_DIAG);
  EXPECT_EQ(square_line[H1][A8], LINE_ANTIDIAG);
  EXPECT_EQ(square_line[A1][A8], LINE_FILE);
  EXPECT_EQ(square_line[A1][H1], LINE_RANK);
  EXPECT_EQ(square_line[A1][B3], LINE_NONE);
  EXPECT_EQ(square_line[E4][E4], LINE_NONE);
  EXPECT_EQ(square_line[H1][A2], LINE_NONE);  // no wrap around the board edge
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) ASSERT_EQ(square_line[a][b], square_line[b][a]);

  EXPECT_EQ(SquaresBetween(A1, H8), Squares({B2, C3, D4, E5, F6, G7}));
  EXPECT_EQ(SquaresBetween(H8, A1), SquaresBetween(A1, H8));
  EXPECT_EQ(SquaresBetween(E1, E2), 0u);
  EXPECT_EQ(SquaresBetween(A1, B3), 0u);
  EXPECT_EQ(SquaresBetween(E4, E4), 0u);
  // PathTo includes the target but not the start, while SquaresBetween leaves out both. A path
  // from a square to itself is therefore empty, and one to a neighbour is just the target.
  EXPECT_EQ(PathTo(H1, F1), Squares({G1, F1}));
  EXPECT_EQ(PathTo(E1, G1), Squares({F1, G1}));
  EXPECT_EQ(PathTo(A1, D1), Squares({B1, C1, D1}));
  EXPECT_EQ(PathTo(E1, E1), 0u);
  EXPECT_EQ(PathTo(E1, D2), SquareBit(D2));

  // Between-sets agree with the sliders: the squares both ends see on an empty board.
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const int k = square_line[a][b];
      if (k == LINE_NONE) continue;
      // Each end blocks the other's slider. For A1 and D1, A1 sees B1, C1, D1 and D1 sees A1, B1,
      // C1 and E1 to H1; the common squares are B1 and C1.
      const Bitboard expected = LineAttacks(a, k, SquareBit(b)) & LineAttacks(b, k, SquareBit(a));
      ASSERT_EQ(SquaresBetween(a, b), expected) << square_name[a] << square_name[b];
    }
  }
}

TEST_F(AttackTables, Leapers) {
  // The first index is the square, the second the colour. The edge cases below check that captures
  // neither wrap round the board nor leave it.
  EXPECT_EQ(pawn_attacks[E4][WHITE], Squares({D5, F5}));
  EXPECT_EQ(pawn_attacks[E4][BLACK], Squares({D3, F3}));
  EXPECT_EQ(pawn_attacks[A2][WHITE], Squares({B3}));
  EXPECT_EQ(pawn_attacks[H8][BLACK], Squares({G7}));
  EXPECT_EQ(pawn_attacks[H8][WHITE], 0u);
  EXPECT_EQ(knight_attacks[A1], Squares({B3, C2}));
  EXPECT_EQ(knight_attacks[D4], Squares({B3, B5, C2, C6, E2, E6, F3, F5}));
  EXPECT_EQ(king_attacks[H8], Squares({G8, G7, H7}));
  EXPECT_EQ(king_attacks[E1], Squares({D1, F1, D2, E2, F2}));
  for (int s = 0; s < 64; ++s) {
    int knights = 0;
    for (int t = 0; t < 64; ++t) {
      const int df = std::abs(FileOf(s) - FileOf(t)), dr = std::abs(RankOf(s) - RankOf(t));
      const bool knight = (df == 1 && dr == 2) || (df == 2 && dr == 1);
      const bool king = df <= 1 && dr <= 1 && s != t;
      // Every target square is tested, so a surplus bit fails just as a missing one does.
      ASSERT_EQ((knight_attacks[s] >> t) & 1, knight ? 1u : 0u);
      ASSERT_EQ((king_attacks[s] >> t) & 1, king ? 1u : 0u);
      knights += knight;
    }
    EXPECT_EQ(CountSquares(knight_attacks[s]), knights);
  }
}

// The committed multipliers are exactly what the generator prints.
TEST(MagicGenerator, OutputIsTheCommittedTable) {
  // Error output is dropped so that only the table text is compared. A missing program still
  // yields a pipe, because popen starts a shell; the exit status from pclose then shows the
  // failure.
  FILE* pipe = popen(ZARN_TOOLS_DIR "/magicgen 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  const std::string data_dir = ZARN_DATA_DIR;
  // Cuts the data directory back to the source root: "/x/tests/data" becomes
  // "/x/src/board/magics.cpp".
  std::ifstream file(data_dir.substr(0, data_dir.rfind("/tests/data")) + "/src/board/magics.cpp");
  ASSERT_TRUE(file.good());
  std::stringstream committed;
  committed << file.rdbuf();
  // The comparison is exact, so even a change of spacing in magics.cpp must come from the
  // generator.
  EXPECT_EQ(output, committed.str());
}
