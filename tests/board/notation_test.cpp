#include "board/notation.h"

#include <cstdio>
#include <string>
#include <vector>

#include "../movegen/movegen_support.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int KINDS[] = {FEN_STANDARD, FEN_XFEN, FEN_CHESS960, FEN_ARENA};

void ExpectRoundTrips(Board& b, const std::vector<Move>& moves) {
  for (Move m : moves)
    for (int kind : KINDS) {
      const std::string text = b.Text(m, kind);
      EXPECT_EQ(TextToMove(text.c_str(), b.pos.get()), m) << "\"" << text << "\" under notation " << kind;
    }
}

// Every move of every suite position, and of every position one move later, reads back
// unchanged from its text under every castling notation.
TEST(Notation, EverySuiteMoveSurvivesTextAndBack) {
  Board b;
  std::vector<std::string> fens = SuiteFens("perft.epd");
  for (const std::string& fen : SuiteFens("perft960.epd")) fens.push_back(fen);
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    b.Set(fen);
    const std::vector<Move> moves = b.Legal();
    ExpectRoundTrips(b, moves);
    for (Move m : moves) {
      SetMove(b.pos.get(), m);
      ExpectRoundTrips(b, b.Legal());
      UnsetMove(b.pos.get());
    }
  }
}

struct ReadCase {
  const char* fen;
  const char* text;
  Move expected;
};

TEST(Notation, TextToMoveCases) {
  const Move e2e4 = MakeMove(E2, E4, PAWN);
  const ReadCase cases[] = {
      {START, "e2e4", e2e4},                           // no black pawn can take: no flag
      {START, "g1f3", MakeMove(G1, F3, KNIGHT)},
      {START, "e1g1", WHITE_OO},                       // castling is read, legality is not tested
      {START, "e1c1", WHITE_OOO},
      {START, "O-O", WHITE_OO},
      {START, "0-0", WHITE_OO},
      {START, "O-O-O", WHITE_OOO},
      {START, "0-0-0", WHITE_OOO},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "O-O", BLACK_OO},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "0-0-0", BLACK_OOO},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "e8g8", BLACK_OO},
      {START, "O-O-", NO_MOVE},                        // four characters: read as coordinates
      {START, "O-Ox", NO_MOVE},
      {START, "O-O-OO", NO_MOVE},
      {START, "e2", NO_MOVE},
      {START, "", NO_MOVE},
      {START, "i2i4", NO_MOVE},
      {START, "e9e4", NO_MOVE},
      {START, "e3e4", NO_MOVE},                        // no piece there
      {START, "e7e5", NO_MOVE},                        // not the side to move
      {START, "a1a2", NO_MOVE},                        // onto an own piece
      {START, "e2e4x", NO_MOVE},
      {START, "e2e4 moves", e2e4},                     // a word ends at a blank
      {START, "e2e4\r", NO_MOVE},                      // a carriage return is a fifth character
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", WHITE_OO},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1h1", NO_MOVE},  // without the right: onto an own rook
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", MakeMove(E7, E8, PAWN, 0, QUEEN)},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8qq", MakeMove(E7, E8, PAWN, 0, QUEEN)},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", MakeMove(E7, E8, PAWN, 0, KNIGHT)},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", NO_MOVE},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8x", NO_MOVE},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8r", MakeMove(E7, D8, PAWN, ROOK, ROOK)},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", MakeMove(E5, D6, PAWN)},  // en passant: captured type 0
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", e2e4 | EP_FLAG},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e3", MakeMove(E2, E3, PAWN)},
      {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", MakeMove(E7, E5, PAWN) | EP_FLAG},
      {"8/8/8/8/k3p2R/8/3P4/3K4 w - - 0 1", "d2d4", MakeMove(D2, D4, PAWN)},  // capture would expose its king
      // Chess960: king takes rook, and the king-to-destination form for a king on e1.
      {"4k2r/8/8/8/8/8/8/rRK4R w HBh - 0 1", "c1h1", WHITE_OO},
      {"4k2r/8/8/8/8/8/8/rRK4R w HBh - 0 1", "c1b1", WHITE_OOO},
      {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", "e1f1", WHITE_OO},
      {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", "e1c1", WHITE_OOO},
      {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", "e1g1", WHITE_OO},
      {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 b FCfc - 0 1", "e8f8", BLACK_OO},
  };
  Board b;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " \"" + c.text + "\"");
    b.Set(c.fen);
    EXPECT_EQ(TextToMove(c.text, b.pos.get()), c.expected);
  }
}

// A double push read as text carries exactly the flag of the generated move, in every
// position one and two moves from the suite positions.
TEST(Notation, DoublePushFlagAgreesWithTheGenerator) {
  Board b;
  int flagged = 0;
  for (const std::string& fen : SuiteFens("perft.epd")) {
    b.Set(fen);
    for (Move m : b.Legal()) {
      SetMove(b.pos.get(), m);
      for (Move reply : b.Legal())
        if (reply > BLACK_OOO && MoveMoving(reply) == PAWN && (MoveTo(reply) ^ MoveFrom(reply)) == 16) {
          EXPECT_EQ(TextToMove(b.Text(reply).c_str(), b.pos.get()), reply) << fen << " " << b.Text(m);
          flagged += MoveHasEpFlag(reply) ? 1 : 0;
        }
      UnsetMove(b.pos.get());
    }
  }
  EXPECT_GT(flagged, 0);
}

struct WriteCase {
  const char* fen;
  Move move;
  const char* texts[4];  // Standard, X-FEN, Chess960, Arena
};

TEST(Notation, MoveToTextCases) {
  const WriteCase cases[] = {
      {START, WHITE_OO, {"e1g1", "e1g1", "e1h1", "O-O"}},
      {START, WHITE_OOO, {"e1c1", "e1c1", "e1a1", "O-O-O"}},
      {START, BLACK_OO, {"e8g8", "e8g8", "e8h8", "O-O"}},  // Black castling, White to move
      {START, BLACK_OOO, {"e8c8", "e8c8", "e8a8", "O-O-O"}},
      {START, NULL_MOVE, {"0000", "0000", "0000", "0000"}},
      {START, MakeMove(G1, F3, KNIGHT), {"g1f3", "g1f3", "g1f3", "g1f3"}},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", MakeMove(A7, B8, PAWN, KNIGHT, KNIGHT), {"a7b8n", "a7b8n", "a7b8n", "a7b8n"}},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MakeMove(B7, B8, PAWN, 0, QUEEN), {"b7b8q", "b7b8q", "b7b8q", "b7b8q"}},
      // Chess960 with the king on the e-file: king to destination under Standard and X-FEN.
      {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", WHITE_OOO, {"e1c1", "e1c1", "e1c1", "O-O-O"}},
      {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", WHITE_OO, {"e1g1", "e1g1", "e1f1", "O-O"}},
      // A king off the e-file has no unambiguous king-to-destination form: king takes rook.
      {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAga - 0 1", WHITE_OO, {"g1h1", "g1h1", "g1h1", "O-O"}},
      {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAga - 0 1", BLACK_OOO, {"b8a8", "b8a8", "b8a8", "O-O-O"}},
  };
  Board b;
  for (const WriteCase& c : cases) {
    b.Set(c.fen);
    for (int kind : KINDS) {
      SCOPED_TRACE(std::string(c.fen) + " notation " + std::to_string(kind));
      EXPECT_EQ(b.Text(c.move, kind), c.texts[kind]);
    }
  }
}

TEST(Notation, PrintMoveWritesTheTextAlone) {
  Board b(START);
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  ASSERT_NE(stream, nullptr);
  PrintMove(stream, WHITE_OO, b.pos.get(), FEN_CHESS960);
  PrintMove(stream, MakeMove(E7, E8, PAWN, 0, ROOK), b.pos.get(), FEN_STANDARD);
  std::fclose(stream);
  EXPECT_EQ(std::string(buffer, size), "e1h1e7e8r");
  free(buffer);
}

}  // namespace
