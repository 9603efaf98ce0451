// The engine program end to end: its standard input and output driven as a GUI drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "eval/nnue_net.h"
#include "protocol/frontend.h"
#include "protocol_support.h"
#include "search/think.h"
#include "support/engine_process.h"

bool protocol_test::SearchReady() {
  if (!MoveGenReady() || !FenReady()) return false;
  static FrontEnd engine;
  ResetEngine(&engine, PROTOCOL_UCI);
  int version = 0;
  ParseFen(&engine.pos, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", &version);
  engine.stopped = 0;
  const int result = Think(&engine);
  ResetSearchState(&engine);
  return result == 0;
}

namespace {

using namespace protocol_test;

const std::vector<std::string> ANNOUNCEMENT = {
    "id name Zarn 0.9.2.2 XQ",
    "id author Anselm Broek",
    "option name Hash type spin default 32 min 1 max 8192",
    "option name Eval_Cache_MB type spin default 3 min 1 max 8192",
    "option name Pawn_Info_Cache_MB type spin default 1 min 1 max 8192",
    "option name Clear_Hash type button",
    "option name Ponder type check default true",
    "option name MultiPV type spin default 1 min 1 max 10",
    "option name FEN_Version type combo var Standard var X-FEN var Chess960 var Arena default Standard",
    "option name UCI_ShowCurrLine type check default false",
    "option name UCI_Chess960 type check default false",
    "option name Info_Depth type spin default 1 min 1 max 64",
    "option name Reference_Mode type check default false",
    "option name Move Overhead type spin default 10 min 0 max 5000",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1500 min 1140 max 1900",
    "option name Threads type spin default 1 min 1 max 256",
    "option name EvalFile type string default " + std::string(EmbeddedNetworkName()),
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
    "uciok",
};

class Session : public ::testing::Test {
 protected:
  void SetUp() override { InitEngineTablesOnce(); }

  // Reads the start-up announcement, which comes before any input.
  void ExpectAnnouncement() {
    for (const std::string& expected : ANNOUNCEMENT) {
      std::string line;
      ASSERT_TRUE(engine_.ReadLine(&line)) << "missing: " << expected;
      EXPECT_EQ(line, expected);
    }
  }

  // Sends isready and returns every line printed before the readyok that answers it.
  std::vector<std::string> Sync() {
    engine_.Send("isready");
    bool found = false;
    std::vector<std::string> lines = engine_.ReadUntil("readyok", &found);
    EXPECT_TRUE(found) << "no readyok";
    if (found) {
      EXPECT_EQ(lines.back(), "readyok");
      lines.pop_back();
    }
    return lines;
  }

  // The diagram printposition shows, without the isready round trip.
  std::vector<std::string> PrintPosition() {
    engine_.Send("printposition");
    return Sync();
  }

  void ExpectQuitWithStatusZero() {
    engine_.Send("quit");
    EXPECT_EQ(engine_.Wait(), 0);
  }

  EngineProcess engine_{ZARN_BINARY};
};

TEST_F(Session, AnnouncesAtOnceAndEndsWithStatusZeroWhenInputCloses) {
  ExpectAnnouncement();
  engine_.CloseInput();
  std::string line;
  EXPECT_FALSE(engine_.ReadLine(&line)) << "unexpected: " << line;
  EXPECT_EQ(engine_.Wait(), 0);
}

TEST_F(Session, UciIsAnsweredWithTheWholeAnnouncement) {
  ExpectAnnouncement();
  engine_.Send("uci");
  ExpectAnnouncement();
  EXPECT_TRUE(Sync().empty());
  ExpectQuitWithStatusZero();
}

TEST_F(Session, AnEndOfInputWithoutLineEndStillHandlesTheLastLine) {
  ExpectAnnouncement();
  engine_.SendRaw("isready");
  engine_.CloseInput();
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "readyok");
  EXPECT_EQ(engine_.Wait(), 0);
}

TEST_F(Session, QuitEndsTheProcessWhileInputStaysOpen) {
  ExpectAnnouncement();
  engine_.Send("quit");
  EXPECT_EQ(engine_.Wait(), 0);
  engine_.Send("isready");  // nobody reads it any more
}

// Bad input is ignored silently: each line is followed by isready and exactly one readyok.
TEST_F(Session, BadInputPrintsNothing) {
  ExpectAnnouncement();
  const std::vector<std::string> lines = {
      "",
      "    ",
      "foo bar",
      "\tisready",
      "go\tdepth 5",
      "setoption name Hash value 0",
      "setoption name Hash value abc",
      "setoption name Hash value 8193",
      "setoption name Hash value",
      "setoption name MultiPV value 11",
      "setoption name MultiPV value 0",
      "setoption name FEN_Version",
      "setoption name Info_Depth value x",
      "setoption name Ponder value false",
      "setoption name UCI_ShowCurrLine value true",
      "setoption name UCI_Chess960 value true",
      "setoption name UCI_Chess960 value false",
      "setoption name Nonsense value 3",
      "setoption name",
      "setoption",
      "position fen garbage",
      "position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
      "position fen",
      "position startpos moves e2e4 e2e4 zz",
      "position",
      "register later",
      "debug",
      "debug off",
      "stop",
      "ponderhit",
      "wtime 100",
      "ucinewgame",
      "setoption name Clear_Hash",
      std::string(10000, 'q'),
      std::string(100000, ' ') + "isready",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 60));
    engine_.Send(line);
    EXPECT_TRUE(Sync().empty());
  }
  ExpectQuitWithStatusZero();
}

// The same kinds of refused input, typed by a person with debug on: one info string each,
// naming the reason and the word, and still no effect.
TEST_F(Session, UnderDebugRefusedInputSaysWhy) {
  REQUIRE_FEATURE(MoveGenReady());
  ExpectAnnouncement();
  engine_.Send("debug on");
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"foo bar", "info string unknown command: foo"},
      {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "info string position fen refused: a side without exactly one king"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w", "info string position fen refused: 2 fields, at least four needed"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 7", "info string position fen refused: more than six fields"},
      {"position fen 4k3/8/8/8/8/8/8/3NK4 w - - 0 1", "info string position fen refused: a rank with more than eight squares"},
      {"position fen 4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "info string position fen refused: more than eight ranks"},
      {"position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "info string position fen refused: a pawn on the first or last rank"},
      {"position fen 4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "info string position fen refused: the side not to move is in check"},
      {"position fen 4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "info string position fen refused: a side with more than 8 pawns"},
      {"position startpos moves e2e4 e2e4 zz",
       "info string moves: e2e4 (word 2) is no legal move here; it and the words after it are not played"},
      {"setoption name Hash value 0", "info string setoption: Hash value 0 is outside 1 to 8192"},
      {"setoption name Move Overhead value 5001", "info string setoption: Move Overhead value 5001 is outside 0 to 5000"},
      {"setoption name MultiPV", "info string setoption: MultiPV needs a value"},
      {"setoption name Nonsense value 3", "info string setoption: unknown option Nonsense"},
      {"setoption name UCI_LimitStrength value yes", "info string setoption: UCI_LimitStrength value yes is neither true nor false"},
      {"go perft x", "info string go perft: depth x is outside 1 to 64"},
      {"position", "info string position: startpos or fen needed; the position is unchanged"},
      {"position    ", "info string position: startpos or fen needed; the position is unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    engine_.Send(c.line);
    EXPECT_EQ(Sync(), std::vector<std::string>{c.reason});
  }
  // What a GUI sends in the normal course says nothing, debug or not.
  for (const char* line : {"setoption name Ponder value true", "register later", "uci"}) {
    SCOPED_TRACE(line);
    engine_.Send(line);
    std::vector<std::string> lines = Sync();
    if (std::string(line) == "uci") lines.erase(lines.begin(), lines.begin() + ANNOUNCEMENT.size());
    EXPECT_TRUE(lines.empty()) << lines.front();
  }
  // Nothing of the refused lines took effect.
  Position* pos = ScratchPosition();
  SetStartPosition(pos);
  SetMove(pos, TextToMove("e2e4", pos));
  EXPECT_EQ(PrintPosition(), BoardLines(pos));
  ExpectQuitWithStatusZero();
}

// Under debug, an overlong line and go limits that search without the limit they seem to set
// each get a word, rather than passing silently.
TEST_F(Session, UnderDebugDroppedLinesAndLimitsWithoutEffectSayWhat) {
  ExpectAnnouncement();
  engine_.Send("debug on");
  engine_.Send(std::string(70000, 'x') + " quit");
  EXPECT_EQ(Sync(), std::vector<std::string>{"info string line dropped: longer than 65536 characters"});
  const struct {
    const char* go;
    const char* said;
  } cases[] = {
      {"go depth abc nodes 3000", "info string go: depth abc reads as 0: no depth limit"},
      {"go depth 0 nodes 3000", "info string go: depth 0 reads as 0: no depth limit"},
      {"go nodes -5 depth 2", "info string go: nodes -5 is not above 0: no node limit"},
      {"go nodes 0 depth 2", "info string go: nodes 0 is not above 0: no node limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.go);
    engine_.Send(c.go);
    bool found = false;
    const std::vector<std::string> lines = engine_.ReadUntil("bestmove", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(lines.front(), c.said);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.said)), 1);
  }
  engine_.Send("debug off");
  engine_.Send("go depth 0 nodes 3000");
  bool found = false;
  const std::vector<std::string> lines = engine_.ReadUntil("bestmove", &found);
  ASSERT_TRUE(found);
  for (const std::string& line : lines) EXPECT_NE(line.rfind("info string", 0), 0u) << line;
  ExpectQuitWithStatusZero();
}

// A GUI that ends its lines with a carriage return is understood: one CR before the line end
// belongs to the line end, also before the end of input.
TEST_F(Session, CarriageReturnBeforeTheLineEndIsPartOfTheLineEnd) {
  ExpectAnnouncement();
  engine_.SendRaw("isready\r\n");
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "readyok");
  engine_.SendRaw("debug on\r\nsetoption name Hash value 0\r\n");
  EXPECT_EQ(Sync(), std::vector<std::string>{"info string setoption: Hash value 0 is outside 1 to 8192"});
  engine_.SendRaw("position startpos moves e2e4\r\nprintposition\r\n");
  Position* pos = ScratchPosition();
  SetStartPosition(pos);
  SetMove(pos, TextToMove("e2e4", pos));
  EXPECT_EQ(Sync(), BoardLines(pos));
  engine_.SendRaw("quit\r");
  engine_.CloseInput();
  EXPECT_EQ(engine_.Wait(), 0);
}

// Option names and check values as the protocol has them: without regard to case, answered
// in the announced spelling.
TEST_F(Session, OptionNamesAndCheckValuesInAnyCase) {
  ExpectAnnouncement();
  engine_.Send("debug on");
  engine_.Send("setoption name move OVERHEAD value 777");
  engine_.Send("setoption name hash value 0");
  engine_.Send("setoption name Reference_Mode value maybe");
  engine_.Send("setoption name uci_limitstrength value TRUE");
  engine_.Send("setoption name UCI_ELO value 1140");
  engine_.Send("setoption name uci_limitstrength value False");
  EXPECT_EQ(Sync(), (std::vector<std::string>{"info string setoption: Hash value 0 is outside 1 to 8192",
                                               "info string setoption: Reference_Mode value maybe is neither true nor false"}));
  engine_.Send("go wtime 100000 btime 100000 depth 1");
  bool found = false;
  const std::vector<std::string> lines = engine_.ReadUntil("bestmove", &found);
  ASSERT_TRUE(found);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "info string Move overhead: 777"), lines.end());
  ExpectQuitWithStatusZero();
}

// --help and -h print the usage and end, as a person trying the program expects; they start
// no protocol loop.
#ifdef ZARN_XBOARD_BINARY
TEST(Program, HelpPrintsTheUsageOfBothProgramsAndEnds) {
  for (const std::string& binary : {std::string(ZARN_BINARY), std::string(ZARN_XBOARD_BINARY)}) {
    for (const char* flag : {"--help", "-h"}) {
      SCOPED_TRACE(binary + " " + flag);
      FILE* pipe = popen((binary + " " + flag + " </dev/null").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string out;
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      EXPECT_EQ(pclose(pipe), 0);
      EXPECT_EQ(out.rfind("usage: zarn", 0), 0u) << out;
      EXPECT_NE(out.find("zarn bench"), std::string::npos) << out;
      EXPECT_NE(out.find("zarn-xboard"), std::string::npos) << out;
      EXPECT_EQ(out.find("uciok"), std::string::npos) << out;
      EXPECT_EQ(out.find("feature"), std::string::npos) << out;
    }
  }
}

#endif

// go perft N: the count below each root move in generation order (the order of
// legalmoves), a blank line, then the total; the engine stays idle and answers at once.
TEST_F(Session, GoPerftCountsBelowEachRootMove) {
  REQUIRE_FEATURE(MoveGenReady());
  ExpectAnnouncement();
  const struct {
    const char* name;
    const char* setup;
    const char* go;
    uint64_t total;
    const char* castling;  // a root line that must appear, castling in the GUI's notation
  } cases[] = {
      {"start position", "position startpos", "go perft 3", 8902, nullptr},
      {"after 1. e4, depth 1", "position startpos moves e2e4", "go perft 1", 20, nullptr},
      // King e1, rooks c1 and f1: king-side castling is e1f1 as king takes rook.
      {"Chess960, king-takes-rook castling", "position fen 2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1",
       "go perft 3", 13494, "e1f1: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.Send(c.setup);
    engine_.Send("legalmoves");
    std::vector<std::string> legal;
    for (const std::string& l : Sync()) {
      if (l.rfind("# ", 0) == 0 && l.rfind("# -", 0) != 0) legal.push_back(l.substr(2));
    }
    engine_.Send(c.go);
    const std::vector<std::string> lines = Sync();
    ASSERT_EQ(lines.size(), legal.size() + 2);
    uint64_t sum = 0;
    for (size_t i = 0; i < legal.size(); ++i) {
      const std::string& l = lines[i];
      const size_t colon = l.find(": ");
      ASSERT_NE(colon, std::string::npos) << l;
      // Generation order; the castling notation follows the position's FEN (rook letters).
      if (c.castling == nullptr) {
        EXPECT_EQ(l.substr(0, colon), legal[i]);
      }
      sum += std::stoull(l.substr(colon + 2));
    }
    if (c.castling != nullptr) {
      EXPECT_NE(std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(c.castling, 0) == 0; }),
                lines.end());
    }
    EXPECT_EQ(lines[legal.size()], "");
    EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string(c.total));
    EXPECT_EQ(sum, c.total);
  }
  // No search was started: nothing follows, and a later go searches normally.
  engine_.Send("go depth 1");
  bool found = false;
  engine_.ReadUntil("bestmove", &found);
  EXPECT_TRUE(found);
  ExpectQuitWithStatusZero();
}

TEST_F(Session, PositionAndPrintPosition) {
  REQUIRE_FEATURE(MoveGenReady());
  ExpectAnnouncement();
  Position* pos = ScratchPosition();
  SetStartPosition(pos);
  EXPECT_EQ(PrintPosition(), BoardLines(pos));
  engine_.Send("position startpos moves e2e4 e7e5");
  SetMove(pos, TextToMove("e2e4", pos));
  SetMove(pos, TextToMove("e7e5", pos));
  const std::vector<std::string> board = PrintPosition();
  EXPECT_EQ(board, BoardLines(pos));
  ASSERT_GE(board.size(), 2u);
  EXPECT_EQ(board[1], "#   FEN: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  ExpectQuitWithStatusZero();
}

TEST_F(Session, PositionFenWithMovesAndTheirLimits) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  ExpectAnnouncement();
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  Position* pos = ScratchPosition();
  int version = 0;
  ASSERT_EQ(ParseFen(pos, fen, &version), 1);
  for (const char* m : {"e1g1", "a6e2"}) SetMove(pos, TextToMove(m, pos));
  // e2e9 names no move at all: the list ends there.
  engine_.Send(std::string("position fen ") + fen + " moves e1g1 a6e2 e2e9 d5d6");
  EXPECT_EQ(PrintPosition(), BoardLines(pos));
  // e2d3 reads as a bishop move, but the bishop is pinned again once the king is back on e1.
  const char* pinned = "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1";
  engine_.Send(std::string("position fen ") + pinned + " moves e1d1 g8h8 d1e1 h8g8 e2d3 g8h8");
  ASSERT_EQ(ParseFen(pos, pinned, &version), 1);
  for (const char* m : {"e1d1", "g8h8", "d1e1", "h8g8"}) SetMove(pos, TextToMove(m, pos));
  EXPECT_EQ(PrintPosition(), BoardLines(pos));
  // A rejected FEN keeps the position, and its moves are not played on the old one.
  engine_.Send("position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1 moves e8d8");
  engine_.Send("position fen 4k3/8/8 w - - 0 1 moves e8d8");
  EXPECT_EQ(PrintPosition(), BoardLines(pos));
  ExpectQuitWithStatusZero();
}

TEST_F(Session, LegalMoves) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  ExpectAnnouncement();
  engine_.Send("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1");
  engine_.Send("legalmoves");
  EXPECT_EQ(Sync(), (std::vector<std::string>{"# ------------", "# a1b1", "# a1a2", "# a1b2", "# ------------"}));
  engine_.Send("position startpos");
  engine_.Send("legalmoves");
  const std::vector<std::string> lines = Sync();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[1], "# a2a3");
  EXPECT_EQ(lines[2], "# a2a4");
  EXPECT_EQ(lines[20], "# g1h3");
  ExpectQuitWithStatusZero();
}

// Castling letters are judged one by one, and an en-passant square is kept only with a capture
// onto it in the legal moves, as printposition and legalmoves show them.
TEST_F(Session, FenCastlingLettersAndEnPassantSquareAsPrinted) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  ExpectAnnouncement();
  struct Case {
    const char* fen;
    const char* status;  // the end of one printposition line
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/RN2K2R w HAB - 0 1", "|  Castling  : e1h1 e1a1 "},
      {"rn2k2r/8/8/8/8/8/8/4K3 b hab - 0 1", "|  Castling  : e8h8 e8a8 "},
      {"krbn4/ppp1q1pp/8/3pPpP1/NKBR4/8/8/8 w k d6 2 1", "|  En passant: -"},
      {"krbn4/ppp3pp/8/3pPpP1/NKBR4/8/8/8 w k d6 2 1", "|  En passant: d6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    engine_.Send(std::string("position fen ") + c.fen);
    const std::vector<std::string> board = PrintPosition();
    const std::string status = c.status;
    EXPECT_TRUE(std::any_of(board.begin(), board.end(), [&](const std::string& l) {
      return l.size() >= status.size() && l.compare(l.size() - status.size(), status.size(), status) == 0;
    }));
  }
  // The checked king's moves, none of them e5xd6.
  engine_.Send("position fen krbn4/ppp1q1pp/8/3pPpP1/NKBR4/8/8/8 w k d6 2 1");
  engine_.Send("legalmoves");
  const std::vector<std::string> moves = Sync();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "# e5d6"), 0);
  EXPECT_GT(moves.size(), 2u);
  ExpectQuitWithStatusZero();
}

// A random legal game, so that every kind of move reaches the engine in one long line.
std::vector<std::string> RandomGame(int plies, uint32_t seed) {
  std::mt19937 rng(seed);
  Position* pos = ScratchPosition();
  SetStartPosition(pos);
  std::vector<std::string> game;
  while (static_cast<int>(game.size()) < plies) {
    std::vector<Move> moves = LegalMoves(pos);
    if (moves.empty()) return {};
    std::shuffle(moves.begin(), moves.end(), rng);
    // Prefer a move that leaves the opponent a move, so the game goes on.
    Move chosen = moves[0];
    for (Move m : moves) {
      SetMove(pos, m);
      const bool goes_on = !LegalMoves(pos).empty();
      UnsetMove(pos);
      if (goes_on) {
        chosen = m;
        break;
      }
    }
    game.push_back(MoveText(chosen, pos));
    SetMove(pos, chosen);
  }
  return game;
}

TEST_F(Session, AGameOfFifteenHundredPliesOnOneLine) {
  REQUIRE_FEATURE(MoveGenReady());
  ExpectAnnouncement();
  std::vector<std::string> game;
  for (uint32_t seed = 1; game.empty(); ++seed) game = RandomGame(1500, seed);
  std::string line = "position startpos moves";
  for (const std::string& m : game) line += " " + m;
  EXPECT_GT(line.size(), 6000u);
  engine_.Send(line);
  // ScratchPosition now holds the game's final position.
  EXPECT_EQ(PrintPosition(), BoardLines(ScratchPosition()));
  ExpectQuitWithStatusZero();
}

// A line longer than the input buffer is dropped whole: neither its head nor its tail
// is handled as a command.
TEST_F(Session, AnOverlongLineIsDroppedWhole) {
  ExpectAnnouncement();
  const std::vector<std::string> before = PrintPosition();
  engine_.Send("position startpos moves d2d4");
  const std::vector<std::string> after_d4 = PrintPosition();
  std::string line = "position startpos moves e2e4";
  line += std::string(100000 - line.size() - 5, ' ') + " quit";
  engine_.Send(line);
  EXPECT_EQ(PrintPosition(), after_d4);
  if (MoveGenReady()) {
    EXPECT_NE(after_d4, before);
  }
  ExpectQuitWithStatusZero();
}

TEST_F(Session, HashOptionsAndPrintHash) {
  ExpectAnnouncement();
  for (const char* line : {"setoption name Hash value 1", "setoption name Hash value 0", "setoption name Hash value abc",
                           "setoption name Eval_Cache_MB value 1", "setoption name Pawn_Info_Cache_MB value 2",
                           "setoption name Clear_Hash"}) {
    SCOPED_TRACE(line);
    engine_.Send(line);
    EXPECT_TRUE(Sync().empty());
  }
  if (TablesReady() && MoveGenReady()) {
    engine_.Send("printhash");
    EXPECT_EQ(Sync(), std::vector<std::string>{"# Transposition table:"});
    engine_.Send("position startpos moves e2e4");
    engine_.Send("printhash");
    EXPECT_EQ(Sync(), std::vector<std::string>{"# Transposition table:"});
  }
  ExpectQuitWithStatusZero();
}

// A GUI sends castling as the king's two-square step in standard chess and as king takes
// rook in Chess960 mode, and reads the engine's own castling back in the form of its mode.
// In both positions O-O mates along the f-file, so the search answers with it.
TEST_F(Session, CastlingInTheFormOfTheGuiMode) {
  REQUIRE_FEATURE(SearchReady());
  ExpectAnnouncement();
  struct Case {
    const char* chess960;
    const char* fen;
    const char* answer;                 // the engine's castling in this mode
    std::vector<const char*> accepted;  // what a GUI may send for it
  };
  const char* king_e1 = "4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1";
  const char* king_f1 = "4rkr1/4p1p1/8/8/8/8/8/5K1R w HA - 0 1";
  const Case cases[] = {
      {"false", king_e1, "e1g1", {"e1g1", "e1h1"}},
      {"true", king_e1, "e1h1", {"e1h1", "e1g1"}},
      {"true", king_f1, "f1h1", {"f1h1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chess960) + " " + c.fen);
    Position* pos = ScratchPosition();
    int version = 0;
    ASSERT_EQ(ParseFen(pos, c.fen, &version), 1);
    SetMove(pos, WHITE_OO);
    const std::vector<std::string> castled = BoardLines(pos);

    engine_.Send(std::string("setoption name UCI_Chess960 value ") + c.chess960);
    engine_.Send(std::string("position fen ") + c.fen);
    engine_.Send("go depth 2");
    bool found = false;
    const std::vector<std::string> lines = engine_.ReadUntil("bestmove", &found);
    ASSERT_TRUE(found);
    const std::string best = lines.back();
    EXPECT_EQ(best.substr(0, best.find(' ', 9)), std::string("bestmove ") + c.answer);
    for (const char* move : c.accepted) {
      SCOPED_TRACE(move);
      engine_.Send(std::string("position fen ") + c.fen + " moves " + move);
      EXPECT_EQ(PrintPosition(), castled);
    }
  }
  ExpectQuitWithStatusZero();
}

constexpr const char* MATED = "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

// Every go gets one bestmove, also when there is no move to give.
TEST_F(Session, GoWithoutLegalMovesAnswersBestmoveNone) {
  REQUIRE_FEATURE(SearchReady());
  ExpectAnnouncement();
  engine_.Send(MATED);
  engine_.Send("go depth 3");
  EXPECT_EQ(Sync(), (std::vector<std::string>{"info string Error: No legal moves", "bestmove (none)"}));
  ExpectQuitWithStatusZero();
}

// In infinite and ponder mode the answer waits for stop or ponderhit, and the commands
// that may come meanwhile are served.
TEST_F(Session, InfiniteAndPonderWithoutLegalMovesWaitForTheGui) {
  REQUIRE_FEATURE(SearchReady());
  ExpectAnnouncement();
  struct Case {
    const char* go;
    const char* no_release;  // a command that must not end the wait
    const char* release;
  };
  for (const Case& c : {Case{"go infinite", "ponderhit", "stop"},
                        Case{"go ponder wtime 1000 btime 1000", "go depth 1", "ponderhit"},
                        Case{"go ponder infinite", "ponderhit", "stop"}}) {
    SCOPED_TRACE(c.go);
    engine_.Send(MATED);
    engine_.Send(c.go);
    EXPECT_EQ(Sync(), std::vector<std::string>{"info string Error: No legal moves"});
    engine_.Send("position startpos");  // ignored until the search has answered
    engine_.Send(c.no_release);
    EXPECT_TRUE(Sync().empty());
    engine_.Send(c.release);
    EXPECT_EQ(Sync(), std::vector<std::string>{"bestmove (none)"});
    engine_.Send("legalmoves");
    EXPECT_EQ(Sync(), (std::vector<std::string>{"# ------------", "# ------------"}));
  }
  ExpectQuitWithStatusZero();
}

TEST_F(Session, EndOfInputWhileWaitingEndsWithoutBestmove) {
  REQUIRE_FEATURE(SearchReady());
  ExpectAnnouncement();
  engine_.Send(MATED);
  engine_.Send("go infinite");
  EXPECT_EQ(Sync(), std::vector<std::string>{"info string Error: No legal moves"});
  engine_.CloseInput();
  std::string line;
  EXPECT_FALSE(engine_.ReadLine(&line)) << "unexpected: " << line;
  EXPECT_EQ(engine_.Wait(), 0);
}

}  // namespace
