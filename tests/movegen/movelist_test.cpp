/*
 * Checks move generation from several sides: leaf counts of whole move trees, the fields of a list
 * before and after generation, the exact order of the moves, and the quiescence set against a
 * filtered full list. Most tests load a FEN into a Board, let InitMoveList tie a list to its entry
 * area, run one generator and read the entries from begin to end. ExpectListInvariants and
 * ExpectQuiescenceSet hold the checks that are repeated over many positions. The last group starts
 * the perft program through a shell and judges it by exit status and printed text.
 */
#include "movegen/movelist.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>

#include "board/attacks.h"
#include "movegen/generators.h"
#include "movegen_support.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct PerftCase {
  const char* fen;
  int depth;
  // Leaves at exactly this depth, not a sum over the plies: from the start position depth 1 gives
  // 20, depth 2 gives 400 and depth 3 gives 8902.
  uint64_t nodes;
};

// The last two rows are one position with the colours and ranks swapped, so both must give 3216; a
// difference between them points at code that treats the two sides unequally.
constexpr PerftCase PERFT_CASES[] = {
    {START, 5, 4865609},
    {KIWIPETE, 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    // Chess960, Shredder-FEN castling letters.
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
    {"2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", 4, 316086},
    {"4k2r/8/8/8/8/8/8/rRK4R w HBh - 0 1", 4, 137011},
    {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAga - 0 1", 4, 317201},
    // A castling letter naming no rook (B, b) takes no right that another letter gave.
    {"4k3/8/8/8/8/8/8/RN2K2R w HAB - 0 1", 3, 3216},
    {"rn2k2r/8/8/8/8/8/8/4K3 b hab - 0 1", 3, 3216},
};

TEST(MoveList, PerftThroughTheLibrary) {
  Board b;
  for (const PerftCase& c : PERFT_CASES) {
    SCOPED_TRACE(c.fen);
    b.Set(c.fen);
    // Perft starts each child's list at its parent's end, so siblings reuse the same entries and
    // only one list per ply is alive. The deepest case, 6, holds six lists at once, within the 16
    // * MAX_MOVES entries of the area.
    EXPECT_EQ(Perft(b.pos.get(), b.area.data(), c.depth), c.nodes);
  }
}

TEST(MoveList, InitMakesAnEmptyListAndPresetsTheFirstEntry) {
  Board b(START);
  MoveList list;
  // Junk goes in first, so the checks on entry 0 below prove that InitMoveList wrote it and do not
  // just find what a fresh area held.
  b.area[0] = MoveEntry{0x12345, 77};
  InitMoveList(&list, b.area.data(), b.pos.get());
  EXPECT_EQ(list.begin, b.area.data());
  EXPECT_EQ(list.end, list.begin);
  EXPECT_EQ(list.cursor, list.begin);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.picked, 0);
  EXPECT_EQ(list.sort_limit, 0);
  EXPECT_EQ(list.hash_move, NULL_MOVE);
  EXPECT_EQ(list.pinned, 0u);
  EXPECT_EQ(list.pos, b.pos.get());
  // The list is empty, yet its first entry can be read: it gives the null move and no score.
  EXPECT_EQ(b.area[0].move, NULL_MOVE);
  EXPECT_EQ(b.area[0].score, NO_SCORE);
}

// After either driver: count and sort_limit equal the entries, cursor at the start, nothing
// picked, no move twice, and the generators wrote the move words only.
void ExpectListInvariants(const MoveList& list, const MoveEntry* area) {
  EXPECT_EQ(list.begin, area);
  EXPECT_EQ(list.cursor, list.begin);
  EXPECT_EQ(list.count, list.end - list.begin);
  // With sort_limit equal to count, the whole list is still marked for sorting after generation.
  EXPECT_EQ(list.sort_limit, list.count);
  EXPECT_EQ(list.picked, 0);
  std::set<Move> seen;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) {
    // insert reports false in second when the move word is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(seen.insert(e->move).second) << "twice: " << std::hex << e->move;
    // 4242 is the mark the calling test puts in every score before generating, so a caller that
    // skips that step fails here.
    EXPECT_EQ(e->score, 4242) << "score word written for " << std::hex << e->move;
  }
}

TEST(MoveList, DriversKeepTheListInvariants) {
  Board b;
  for (const std::string& fen : SuiteFens("perft.epd")) {
    SCOPED_TRACE(fen);
    b.Set(fen);
    for (int driver = 0; driver < 2; ++driver) {
      // Driver 1 is the quiescence generator, which these tests run only on positions where the
      // side to move is not in check.
      if (driver == 1 && b.pos->in_check) continue;
      MoveList list;
      InitMoveList(&list, b.area.data(), b.pos.get());
      // The marks must come after InitMoveList, which writes NO_SCORE into the first entry and
      // would wipe one of them.
      for (int i = 0; i < MAX_MOVES; ++i) b.area[i].score = 4242;
      list.hash_move = 0x1234;  // the search may set it before generating; generation keeps it
      driver == 0 ? GenerateLegalMoves(&list) : GenerateQuiescenceMoves(&list);
      ExpectListInvariants(list, b.area.data());
      EXPECT_EQ(list.hash_move, 0x1234u);
      const int us = b.pos->side_to_move;
      // InitMoveList leaves pinned at 0, so a matching set here was filled in by the generator
      // that just ran.
      EXPECT_EQ(list.pinned, CalculatePinnedPieces(us, b.pos->king_square[us], b.pos.get()));
    }
  }
}

TEST(MoveList, StartPositionOrder) {
  Board b(START);
  // The text comparison fixes the order as well as the set: pawns from the a-file to the h-file
  // with the single step before the double, then the knights. A generator that only reorders its
  // moves fails here.
  EXPECT_EQ(b.LegalText(),
            "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
            "b1a3 b1c3 g1f3 g1h3");
}

// The stage order of a full list, seen in one position that has every kind of move:
// pawn captures (with en passant and capture-promotions), piece captures in piece order,
// pawn pushes per pawn, piece moves in piece order, castling king side first, king steps.
TEST(MoveList, StageOrderOfAFullList) {
  // The knight on a3 attacks b1, but e1c1 stays in the list because the king passes only d1 and
  // c1. The same knight is what a1a3 captures, and it ends the rook's path up the a-file after a2.
  Board b("r3k2r/1P6/8/3pP3/8/n7/8/R3K2R w KQkq d6 0 1");
  EXPECT_EQ(b.LegalText(),
            "e5d6 b7a8q b7a8r b7a8b b7a8n "
            "a1a3 h1h8 "
            "e5e6 b7b8q b7b8r b7b8b b7b8n "
            "a1b1 a1c1 a1d1 a1a2 "
            "h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 "
            "e1g1 e1c1 e1d1 e1f1 e1d2 e1e2 e1f2");
}

TEST(MoveList, MateAndStalemateGiveEmptyLists) {
  Board b;
  for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
                          "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                  // stalemate
                          "K1k5/8/1q6/8/8/8/8/8 w - - 0 1"}) {                               // stalemate
    SCOPED_TRACE(fen);
    b.Set(fen);
    MoveList list;
    InitMoveList(&list, b.area.data(), b.pos.get());
    GenerateLegalMoves(&list);
    // The list looks the same for mate and stalemate; a caller has to look at the position's
    // in_check to tell them apart.
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.begin, list.end);
  }
}

// The quiescence set is the legal pawn pushes followed by the legal captures, each in the
// order of the full list; checked over the suite positions and their children.
bool IsCapture(Move m) { return m > BLACK_OOO && (MoveCaptured(m) || (MoveMoving(m) == PAWN && FileOf(MoveFrom(m)) != FileOf(MoveTo(m)))); }
// Values up to BLACK_OOO are ruled out before any field is decoded. The file then splits pawn
// moves: b7b8q stays on its file and is a push, while e5d6 changes file and counts as a capture in
// IsCapture even if the move word names no captured piece.
bool IsPawnPush(Move m) { return m > BLACK_OOO && MoveMoving(m) == PAWN && FileOf(MoveFrom(m)) == FileOf(MoveTo(m)); }

// Two passes over the legal moves keep the full list's order inside each group. Quiet piece moves
// and castling match neither test and drop out. The position must not be in check, which the
// callers see to.
void ExpectQuiescenceSet(Board& b) {
  const std::vector<Move> legal = b.Legal();
  std::vector<Move> expected;
  for (Move m : legal)
    if (IsPawnPush(m)) expected.push_back(m);
  for (Move m : legal)
    if (IsCapture(m)) expected.push_back(m);
  MoveList list;
  InitMoveList(&list, b.area.data(), b.pos.get());
  GenerateQuiescenceMoves(&list);
  std::vector<Move> got;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) got.push_back(e->move);
  EXPECT_EQ(got, expected);
}

// White in check from the pawn on f2, the knight on d2 pinned by the bishop on b4.
TEST(MoveList, IsLegalMoveAcceptsOnlyAGeneratedMove) {
  struct LegalityCase {
    const char* name;
    Move move;
    bool legal;
  };
  // The captured piece is part of the move word, so e1f2 with and without PAWN are different moves
  // and only the first is accepted. The knight move fails for two reasons: it opens the b4-e1
  // diagonal and it leaves the f2 pawn giving check.
  const LegalityCase cases[] = {
      {"the king takes the checking pawn", MakeMove(E1, F2, KING, PAWN), true},
      {"the king steps aside", MakeMove(E1, D1, KING), true},
      {"the same capture without its captured piece", MakeMove(E1, F2, KING), false},
      {"the pinned knight", MakeMove(D2, F3, KNIGHT), false},
      {"the other side's king", MakeMove(E8, E7, KING), false},
      {"the null move", NULL_MOVE, false},
  };
  for (const LegalityCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b("4k3/8/8/8/1b6/8/3N1p2/4K3 w - - 0 1");
    MoveList list;
    InitMoveList(&list, b.area.data(), b.pos.get());
    // The list has only been initialised, with no generator run by the test before the question is
    // put.
    EXPECT_EQ(IsLegalMove(&list, c.move), c.legal);
  }
}

TEST(MoveList, QuiescenceMovesArePawnPushesThenCaptures) {
  Board b;
  std::vector<std::string> fens = SuiteFens("perft.epd");
  for (const std::string& fen : SuiteFens("perft960.epd")) fens.push_back(fen);
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    b.Set(fen);
    if (!b.pos->in_check) ExpectQuiescenceSet(b);
    // Legal() returns its own vector, so the loop is not disturbed when ExpectQuiescenceSet
    // refills the entry area. Each SetMove needs its UnsetMove, or the next move would be played
    // from the wrong position.
    for (Move m : b.Legal()) {
      SetMove(b.pos.get(), m);
      if (!b.pos->in_check) ExpectQuiescenceSet(b);
      UnsetMove(b.pos.get());
    }
  }
}

TEST(MoveList, QuiescenceOfBlockedPawnsWithoutCapturesIsEmpty) {
  // The king, the rook and castling all have legal moves here, so an empty quiescence list does
  // not mean mate or stalemate.
  Board b("4k3/8/8/3p4/3P4/8/8/4K2R w K - 0 1");
  MoveList list;
  InitMoveList(&list, b.area.data(), b.pos.get());
  GenerateQuiescenceMoves(&list);
  EXPECT_EQ(list.count, 0);
}

// The perft tool, run as a program.
struct ToolRun {
  std::string output;
  // Stays -1 when the program could not be started or did not exit normally.
  int status = -1;
};

ToolRun RunPerftTool(const std::string& args) {
  ToolRun run;
  // The shell splits args at blanks, so an unquoted FEN reaches the tool as several words. Error
  // output is merged in, so it shows in the failure messages too.
  const std::string command = std::string(ZARN_TOOLS_DIR) + "/perft " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // The output is read to its end first, so the tool cannot block on a full pipe or lose its
  // reader while it still prints. pclose then waits for it and returns a wait status that must be
  // decoded.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(PerftTool, QuickSuitesPass) {
  for (const char* file : {"perft.epd", "perft960.epd"}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> fens = SuiteFens(file);
    std::string args = "--suite ";
    args += ZARN_DATA_DIR;
    args += '/';
    args += file;
    const ToolRun run = RunPerftTool(args);
    EXPECT_EQ(run.status, 0) << run.output;
    // The leading newline ties the number to the start of a line, so a count of 12 cannot match
    // inside "112 passed". The count comes from the suite file itself, so adding positions needs
    // no change here.
    std::string summary = "\n";
    summary += std::to_string(fens.size());
    summary += " passed, 0 failed\n";
    EXPECT_NE(run.output.find(summary), std::string::npos) << run.output;
  }
}

TEST(PerftTool, SuiteReportsAWrongCountAndFails) {
  // mkstemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char path[] = "/tmp/zarn-perft-suite-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The stream takes over the descriptor, so fclose below closes both and flushes the text before
  // the tool reads it.
  FILE* f = fdopen(fd, "w");
  // Only the last number is wrong: the second position has 2039 leaves at depth 2, not 2040. The
  // comment and the blank line must be skipped without being counted.
  std::fprintf(f, "# a comment line\n\n%s ;D1 20 ;D2 400\n%s ;D1 48 ;D2 2040\n", START, KIWIPETE);
  std::fclose(f);
  const ToolRun run = RunPerftTool(std::string("--suite ") + path);
  std::remove(path);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("expected 2040, counted 2039"), std::string::npos) << run.output;
  // The summary counts positions, not depths: four depths are listed, and the second position
  // fails as one although its depth 1 is right.
  EXPECT_NE(run.output.find("\n1 passed, 1 failed\n"), std::string::npos) << run.output;
}

TEST(PerftTool, CountsAndDivides) {
  // Without a FEN the tool counts from the start position.
  ToolRun run = RunPerftTool("3");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Nodes: 8902\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("NPS: "), std::string::npos) << run.output;

  run = RunPerftTool(std::string("--make-all 3 ") + KIWIPETE);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Nodes: 97862\n"), std::string::npos) << run.output;

  run = RunPerftTool(std::string("--divide 2 ") + KIWIPETE);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("\na2a3: 44\n"), std::string::npos) << run.output;
  // Both castling moves must stand on neighbouring lines, king side first, as in the generator's
  // order.
  EXPECT_NE(run.output.find("\ne1g1: 43\ne1c1: 43\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Nodes: 2039\n"), std::string::npos) << run.output;

  // Chess960 castling is written king takes rook.
  run = RunPerftTool("--divide 1 4k2r/8/8/8/8/8/8/rRK4R w HBh - 0 1");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("\nc1h1: 1\n"), std::string::npos) << run.output;
  // Castling with the b1 rook would leave the king on c1 and put the rook on d1, opening the first
  // rank to the black rook on a1, so this move must not be listed.
  EXPECT_EQ(run.output.find("c1b1"), std::string::npos) << run.output;

  EXPECT_NE(RunPerftTool("x").status, 0);
  EXPECT_NE(RunPerftTool("2 not/a/fen").status, 0);
  EXPECT_NE(RunPerftTool("--suite /nonexistent/file.epd").status, 0);
}

}  // namespace
