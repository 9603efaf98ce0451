/*
 * Checks the text written for a position: the board diagram with its status lines, and the FEN
 * string. Two helpers turn the output into strings, one by giving PrintBoard a stream in memory,
 * the other by calling WriteFen on a buffer and checking the length it returns. The start position
 * is compared whole, other diagrams by fragments. The last test builds a crowded position by hand
 * to reach the longest FEN and watches the bytes behind the buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/display.h"
#include "board/position_checks.h"
#include "support/init.h"

namespace {

class Display : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

std::string Diagram(const Position* pos) {
  char* data = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  PrintBoard(stream, pos);
  // Closing the stream brings data and size up to date, so it must come before the copy. The
  // buffer then belongs to the caller and is freed once copied.
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

std::string Fen(const Position* pos) {
  char text[FEN_BUFFER_SIZE];
  const int written = WriteFen(pos, text);
  // The returned count includes the terminating zero: the start position's 56 characters give 57.
  EXPECT_EQ(written, static_cast<int>(std::strlen(text)) + 1);
  return text;
}

}  // namespace

TEST_F(Display, StartPositionDiagram) {
  auto pos = NewPosition();
  SetStartPosition(pos.get());
  // The comparison also fixes the trailing spaces and the material and PoSq sums, so a change to
  // those figures fails here too.
  EXPECT_EQ(Diagram(pos.get()),
            "\n"
            "#   FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
            "#\n"
            "#     *------------------------*\n"
            "#   8 |[r][n][b][q][k][b][n][r]|  Move #1 (white)\n"
            "#   7 |[p][p][p][p][p][p][p][p]|\n"
            "#   6 |   :::   :::   :::   :::|  En passant: -\n"
            "#   5 |:::   :::   :::   :::   |  Castling  : e1h1 e1a1 e8h8 e8a8 \n"
            "#   4 |   :::   :::   :::   :::|  HM Clock  : 0\n"
            "#   3 |:::   :::   :::   :::   |  Kings     : e1 e8\n"
            "#   2 |<P><P><P><P><P><P><P><P>|  Material  : 4040 : 4040\n"
            "#   1 |<R><N><B><Q><K><B><N><R>|  PoSq      : 120 : 120\n"
            "#     *------------------------*\n"
            "#       a  b  c  d  e  f  g  h \n"
            "\n");
}

TEST_F(Display, StatusLines) {
  // Both rooks stand on the eighth rank, but the only right is the one towards h8. It is printed
  // as king square and rook square, g8h8.
  auto pos = PositionFromFen("1r4kr/8/8/3pP3/8/8/8/4K3 w k d6 12 105");
  const std::string text = Diagram(pos.get());
  EXPECT_NE(text.find("#   FEN: 1r4kr/8/8/3pP3/8/8/8/4K3 w k d6 12 105\n"), std::string::npos) << text;
  EXPECT_NE(text.find("|  Move #105 (white)\n"), std::string::npos);
  EXPECT_NE(text.find("|  En passant: d6\n"), std::string::npos);
  EXPECT_NE(text.find("|  Castling  : g8h8 \n"), std::string::npos);
  EXPECT_NE(text.find("|  HM Clock  : 12\n"), std::string::npos);
  EXPECT_NE(text.find("|  Kings     : e1 g8\n"), std::string::npos);
  EXPECT_NE(text.find("#   8 |   [r]   :::   :::[k][r]|"), std::string::npos) << text;

  auto black = PositionFromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  const std::string none = Diagram(black.get());
  EXPECT_NE(none.find("|  Move #1 (black)\n"), std::string::npos);
  // Without rights the diagram leaves the field blank, while the FEN line writes "-".
  EXPECT_NE(none.find("|  Castling  : \n"), std::string::npos);
  EXPECT_NE(none.find(" b - - 0 1\n"), std::string::npos);
}

TEST_F(Display, DamagedSquarePrintsNothing) {
  auto pos = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // Marks a8 as occupied though no piece set holds it. The square then prints no characters at
  // all, and the row comes out three characters short.
  pos->occupied |= SquareBit(A8);
  EXPECT_NE(Diagram(pos.get()).find("#   8 |:::   :::[k]:::   :::|  Move #1"), std::string::npos);
}

TEST_F(Display, WriteFen) {
  auto pos = NewPosition();
  SetStartPosition(pos.get());
  EXPECT_EQ(Fen(pos.get()), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Without EP_FLAG the double step leaves the en passant field at "-"; the flagged move below
  // sets it to e3.
  SetMove(pos.get(), MakeMove(E2, E4, PAWN));
  EXPECT_EQ(Fen(pos.get()), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  auto ep = PositionFromFen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  SetMove(ep.get(), MakeMove(E2, E4, PAWN) | EP_FLAG);
  EXPECT_EQ(Fen(ep.get()), "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
  // Chess960 rights are written in the classical letters.
  auto chess960 = PositionFromFen("bnrbkrqn/pppppppp/8/8/8/8/PPPPPPPP/BNRBKRQN w FCc - 0 1");
  // With the king on e1, F names the rook on f1 and becomes K, C the one on c1 and becomes Q; c
  // becomes q.
  EXPECT_EQ(Fen(chess960.get()), "bnrbkrqn/pppppppp/8/8/8/8/PPPPPPPP/BNRBKRQN w KQq - 0 1");
}

TEST_F(Display, LongestFenFitsItsBuffer) {
  // Mended: a full board, every field and two ten-digit clocks with signs overrun 96 characters.
  auto pos = NewPosition();
  // Supplies the white side to move and all four castling rights, which the loop below leaves
  // alone.
  SetStartPosition(pos.get());
  for (int s = 0; s < 64; ++s) {
    // Colour alternates and the type cycles through 1 to 6, so no square is empty and no run
    // shrinks to a digit.
    const int c = s & 1, t = s % 6 + 1;
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y <= KING; ++y) pos->pieces[x][y] &= ~SquareBit(s);
    pos->pieces[c][t] |= SquareBit(s);
    // Index 0 holds all pieces of a colour and must agree with the sets by type.
    pos->pieces[c][0] |= SquareBit(s);
  }
  pos->ep_square = E3;
  // The smallest 32-bit value is the longest in print, eleven characters with its sign. With 71
  // for the board, 10 for side, rights and en passant, and 24 for the clocks with their spaces,
  // the text has 105 characters, 106 with the zero.
  pos->hm_clock = INT32_MIN;
  pos->movenumber = INT32_MIN;
  char text[FEN_BUFFER_SIZE + 16];
  // The 16 bytes past FEN_BUFFER_SIZE must still be 'x' afterwards, which shows a write beyond the
  // buffer.
  std::memset(text, 'x', sizeof text);
  const int written = WriteFen(pos.get(), text);
  EXPECT_GT(written, 96);
  EXPECT_LE(written, FEN_BUFFER_SIZE);
  EXPECT_EQ(written, static_cast<int>(std::strlen(text)) + 1);
  for (int i = FEN_BUFFER_SIZE; i < FEN_BUFFER_SIZE + 16; ++i) EXPECT_EQ(text[i], 'x');
  EXPECT_NE(std::string(text).find(" w KQkq e3 -2147483648 -2147483648"), std::string::npos) << text;
}
