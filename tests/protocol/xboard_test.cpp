// The XBoard front end through the real zarn-xboard binary, driven as a GUI would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/nnue_net.h"
#include "movegen/movelist.h"
#include "search/strength.h"
#include "support/engine_process.h"
#include "support/init.h"
#include "support/legal_moves.h"

#ifdef ZARN_XBOARD_BINARY

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A thinking line: "%3d %6d %10d %10d pv..."; returns its depth, or -1 for any other line.
int ThinkingDepth(const std::string& line) {
  std::istringstream in(line);
  int depth = 0;
  long long score = 0, time = 0, nodes = 0;
  if (!(in >> depth >> score >> time >> nodes)) return -1;
  return depth;
}

std::vector<std::string> ThinkingPv(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  std::vector<std::string> pv;
  for (int i = 0; in >> word; ++i) {
    if (i >= 4) pv.push_back(word);
  }
  return pv;
}

// The game as the test sees it, kept with the engine's own move generator.
class Board {
 public:
  Board() {
    InitEngineTablesOnce();
    SetStartPosition(&pos_);
  }
  bool SetFen(const std::string& fen) {
    int version = 0;
    return ParseFen(&pos_, fen.c_str(), &version) == 1;
  }
  // Plays text when it names a legal move; false otherwise.
  bool Play(const std::string& text) {
    const Move m = Legal(text);
    if (m == 0) return false;
    SetMove(&pos_, m);
    return true;
  }
  Move Legal(const std::string& text) {
    const Move wanted = TextToMove(text.c_str(), &pos_);
    if (wanted == NO_MOVE) return 0;
    MoveList list;
    InitMoveList(&list, entries_, &pos_);
    GenerateLegalMoves(&list);
    for (const MoveEntry* e = list.begin; e != list.end; ++e) {
      if (e->move == wanted || (!IsCastlingMove(e->move) && (e->move & ~EP_FLAG) == (wanted & ~EP_FLAG))) {
        return e->move;
      }
    }
    return 0;
  }
  Position* pos() { return &pos_; }

 private:
  Position pos_;
  MoveEntry entries_[MAX_MOVES];
};

class XBoard : public ::testing::Test {
 protected:
  XBoard() : engine_(ZARN_XBOARD_BINARY) {}

  void Send(const std::string& line) { engine_.Send(line); }

  // "xboard", "protover 2" and the feature lines up to done=1.
  std::vector<std::string> Handshake() {
    Send("xboard");
    Send("protover 2");
    bool found = false;
    auto lines = engine_.ReadUntil("feature done=1", &found, 10000);
    EXPECT_TRUE(found);
    return lines;
  }

  void StartGame(const std::string& level = "level 0 0:09 0") {
    Handshake();
    Send("new");
    Send(level);
    Send("post");
  }

  // Reads up to the next "move ..." line and returns the move text ("" on timeout).
  std::string ReadMove(std::vector<std::string>* lines = nullptr, int timeout_ms = 20000) {
    bool found = false;
    auto read = engine_.ReadUntil("move ", &found, timeout_ms);
    if (lines != nullptr) *lines = read;
    if (!found) return "";
    return read.back().substr(5);
  }

  // Sends a ping and returns the lines before its pong (the pong itself is dropped).
  std::vector<std::string> Sync(int number = 99, int timeout_ms = 20000) {
    Send("ping " + std::to_string(number));
    bool found = false;
    auto lines = engine_.ReadUntil("pong " + std::to_string(number), &found, timeout_ms);
    EXPECT_TRUE(found) << "no pong " << number;
    if (found) lines.pop_back();
    return lines;
  }

  // Reads until a thinking line of at least min_depth; false on timeout.
  bool WaitForDepth(int min_depth, std::vector<std::string>* seen = nullptr, int timeout_ms = 20000) {
    const auto start = Clock::now();
    std::string line;
    while (MsSince(start) < timeout_ms) {
      if (!engine_.ReadLine(&line, 500)) continue;
      if (seen != nullptr) seen->push_back(line);
      if (ThinkingDepth(line) >= min_depth) return true;
    }
    return false;
  }

  // quit sent during a search: the engine exits at once, without a move.
  void ExpectQuitEndsTheSearchAtOnce() {
    Send("quit");
    bool found = false;
    engine_.ReadUntil("move ", &found, 2000);
    EXPECT_FALSE(found);
    EXPECT_EQ(engine_.Wait(2000), 0);
  }

  EngineProcess engine_;
};

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const auto& l : lines) {
    if (l == wanted) return true;
  }
  return false;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& l : lines) {
    if (StartsWith(l, prefix)) return true;
  }
  return false;
}

TEST_F(XBoard, HandshakeAnnouncesEveryFeatureInOrder) {
  const std::vector<std::string> expected = {
      "feature done=0",
      "feature ping=1",
      "feature setboard=1",
      "feature san=0",
      "feature usermove=1",
      "feature time=0",
      "feature draw=1",
      "feature sigint=0",
      "feature sigterm=0",
      "feature reuse=1",
      "feature analyze=1",
      "feature myname=\"Zarn 0.9.2.2 XQ\"",
      "feature variants=\"normal,fischerandom\"",
      "feature colors=0",
      "feature ics=0",
      "feature pause=0",
      "feature nps=1",
      "feature debug=1",
      "feature memory=1",
      "feature smp=1",
      "feature playother=1",
      "feature egt=\"syzygy\"",
      "feature option=\"Transposition_Table_MB -spin 32 1 8192\"",
      "feature option=\"Eval_Cache_MB -spin 3 1 8192\"",
      "feature option=\"Pawn_Info_Cache_MB -spin 1 1 8192\"",
      "feature option=\"Debug -check 0\"",
      "feature option=\"Reference_Mode -check 0\"",
      "feature option=\"Move Overhead -spin 10 0 5000\"",
      "feature option=\"UCI_LimitStrength -check 0\"",
      "feature option=\"UCI_Elo -spin 1500 1140 1900\"",
      "feature option=\"EvalFile -file " + std::string(EmbeddedNetworkName()) + "\"",
      "feature option=\"SyzygyPath -path <empty>\"",
      "feature option=\"SyzygyProbeDepth -spin 1 1 100\"",
      "feature option=\"Syzygy50MoveRule -check 1\"",
      "feature option=\"SyzygyProbeLimit -spin 7 0 7\"",
      "feature done=1",
  };
  EXPECT_EQ(Handshake(), expected);
  Send("quit");
  EXPECT_EQ(engine_.Wait(), 0);
}

TEST_F(XBoard, FirstLineOtherThanProtoverEndsWithTheVersionError) {
  Send("xboard");
  Send("new");
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "Error (Zarn requires xboard version 2)");
  EXPECT_EQ(engine_.Wait(), 0);
}

TEST(XBoardEntry, WithoutTheXboardLineTheFirstLineStillCounts) {
  {
    EngineProcess engine(ZARN_XBOARD_BINARY);
    engine.Send("protover 2");
    bool found = false;
    engine.ReadUntil("feature done=1", &found);
    EXPECT_TRUE(found);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
  }
  {
    EngineProcess engine(ZARN_XBOARD_BINARY);
    engine.Send("level 40 5 0");
    std::string line;
    ASSERT_TRUE(engine.ReadLine(&line));
    EXPECT_EQ(line, "Error (Zarn requires xboard version 2)");
    EXPECT_EQ(engine.Wait(), 0);
  }
}

TEST_F(XBoard, EndOfInputQuits) {
  Handshake();
  engine_.CloseInput();
  EXPECT_EQ(engine_.Wait(), 0);
}

TEST_F(XBoard, UnknownAndUnusedCommandsGetTheUnknownCommandError) {
  Handshake();
  for (const std::string command : {"frobnicate", "white", "black", "time", "otim", "e2e4"}) {
    Send(command + " 100");
    std::string line;
    ASSERT_TRUE(engine_.ReadLine(&line));
    EXPECT_EQ(line, "Error (unknown command): " + command);
  }
  // Accepted without effect: nothing is printed before the pong.
  for (const std::string command : {"draw", "random", "bk", "computer", "name Someone", "rating 2000 1900",
                                    "accepted ping", ".", "post", "nopost", "easy", "hard", "variant normal"}) {
    Send(command);
  }
  EXPECT_TRUE(Sync().empty());
}

TEST_F(XBoard, PingIsAnsweredWithPong) {
  Handshake();
  // Any number is a ping, 0 included: a GUI waits for its pong.
  for (const std::string number : {"7", "0", "-3"}) {
    Send("ping " + number);
    std::string line;
    ASSERT_TRUE(engine_.ReadLine(&line));
    EXPECT_EQ(line, "pong " + number);
  }
}

TEST_F(XBoard, RejectedEssentialFeatureIsReportedOthersAreSilent) {
  Handshake();
  Send("rejected san");
  Send("rejected ping");
  Send("rejected nosuchfeature");
  const auto lines = Sync();
  const std::vector<std::string> expected = {"# Feature \"san\" is essential for Zarn 0.9.2.2 XQ to work correctly."};
  EXPECT_EQ(lines, expected);
}

// The clock values show in the time-allocation lines that debug output adds to every search.
TEST_F(XBoard, LevelSetsTheClocks) {
  struct Case {
    const char* level;
    const char* white;
    const char* moves_to_go;
  };
  const Case cases[] = {
      {"level 40 5 0", "# White : 300000 / 0", "(40 moves to go)"},
      {"level 0 2:30 3", "# White : 150000 / 3000", "(0 moves to go)"},
  };
  Handshake();
  Send("option Debug=1");
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "# Debug output enabled");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Send("new");
    Send(c.level);
    Send("go");
    bool found = false;
    std::vector<std::string> lines = engine_.ReadUntil("# Black : ", &found);
    ASSERT_TRUE(found);
    Send("?");  // the budget would take seconds
    std::vector<std::string> end;
    ASSERT_FALSE(ReadMove(&end).empty());
    // The statistics block in its XBoard form closes the search.
    EXPECT_TRUE(AnyStartsWith(end, "# Transposition Table: [Hits "));
    EXPECT_TRUE(AnyStartsWith(end, "# Quiescence Nodes:    ["));
    EXPECT_TRUE(Contains(lines, c.white));
    EXPECT_TRUE(Contains(lines, std::string(c.white).replace(2, 5, "Black")));
    bool budget_line = false;
    for (const auto& l : lines) {
      if (StartsWith(l, "# Budget: ") && l.find(c.moves_to_go) != std::string::npos) budget_line = true;
    }
    EXPECT_TRUE(budget_line);
    Send("force");
    Sync();
  }
}

TEST_F(XBoard, UserMoveThenTheEngineAnswersWithALegalMove) {
  StartGame();
  Board board;
  Send("usermove e2e4");
  ASSERT_TRUE(board.Play("e2e4"));
  std::vector<std::string> lines;
  const std::string reply = ReadMove(&lines);
  ASSERT_FALSE(reply.empty());
  EXPECT_TRUE(board.Play(reply)) << reply;
  // Thinking output came before the move.
  bool thinking = false;
  for (const auto& l : lines) thinking = thinking || ThinkingDepth(l) >= 1;
  EXPECT_TRUE(thinking);
}

TEST_F(XBoard, IllegalUserMoveChangesNothing) {
  StartGame();
  Send("usermove e2e5");
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "Illegal move: e2e5");
  Send("usermove junk");
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "Illegal move: junk");
  // Still the start position with White to move: the engine, sent to move, plays for White.
  Send("go");
  Board board;
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
}

// The game starts in the initial position even before the first "new".
TEST_F(XBoard, CommandsBeforeNewMeetTheStartPosition) {
  Handshake();
  Send("level 0 0:09 0");
  Send("usermove e2e4");
  Board board;
  ASSERT_TRUE(board.Play("e2e4"));
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
}

// A search the game has left behind (the GUI took the position back) plays no move.
TEST_F(XBoard, UndoDuringTheEnginesSearchPlaysNoStaleMove) {
  StartGame("level 0 60 0");
  Send("force");
  Send("usermove e2e4");
  Send("go");
  ASSERT_TRUE(WaitForDepth(2));
  Send("undo");
  EXPECT_FALSE(AnyStartsWith(Sync(), "move "));
  Send("level 0 0:09 0");
  Send("go");
  Board board;  // White to move again
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
}

TEST_F(XBoard, ForceModeMovesThenGo) {
  StartGame();
  Board board;
  Send("force");
  for (const char* m : {"e2e4", "c7c5", "g1f3"}) {
    Send(std::string("usermove ") + m);
    ASSERT_TRUE(board.Play(m));
  }
  // In force mode the engine does not move by itself.
  EXPECT_TRUE(Sync().empty());
  Send("go");
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
  EXPECT_EQ(board.pos()->side_to_move, WHITE);
  // After its move the engine plays on: the next user move gets an answer.
  Send("usermove d2d4");
  ASSERT_TRUE(board.Play("d2d4"));
  const std::string second = ReadMove();
  EXPECT_TRUE(board.Play(second)) << second;
}

TEST_F(XBoard, SetboardTakesAFenAndRefusesABrokenOne) {
  StartGame();
  const std::string fen = "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1";  // the king must take or step away
  Send("force");
  Send("setboard " + fen);
  EXPECT_TRUE(Sync().empty());
  const std::vector<std::string> broken_lines = {
      "setboard 8/8/8/8/8/8/8/8 w - - 0 1",         // no kings
      "setboard 4k3/8/8/8/8/8/8/3KK3 w - - 0 1",    // two white kings
      "setboard 4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1",   // the side not to move is in check
      "setboard rnbqkbnr/pppppppp w",               // too few fields
      "setboard",
      "setboard " + std::string(300, 'p') + " w - - 0 1"};
  for (const std::string& broken : broken_lines) {
    SCOPED_TRACE(broken);
    Send(broken);
    std::string line;
    ASSERT_TRUE(engine_.ReadLine(&line));
    EXPECT_EQ(line, "tellusererror Illegal position");
  }
  Send("go");
  Board board;
  ASSERT_TRUE(board.SetFen(fen));
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
}

TEST_F(XBoard, UndoTakesBackOneMove) {
  StartGame();
  Send("force");
  Send("usermove e2e4");
  Send("usermove e7e5");
  Send("undo");
  Send("go");
  Board board;
  ASSERT_TRUE(board.Play("e2e4"));
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;  // a Black move: e7e5 was taken back
}

TEST_F(XBoard, RemoveAndUndoAtTheStartChangeNothing) {
  StartGame();
  Send("remove");
  Send("undo");
  Send("force");
  Send("usermove e2e4");
  Send("usermove e7e5");
  Send("remove");
  Send("remove");  // only one pair was on record
  Send("undo");
  EXPECT_TRUE(Sync().empty());
  Send("usermove d2d4");
  Board board;
  ASSERT_TRUE(board.Play("d2d4"));
  Send("go");
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
}

TEST_F(XBoard, AnalyzePrintsThinkingUntilExit) {
  StartGame();
  Send("analyze");
  ASSERT_TRUE(WaitForDepth(3));
  // Answered at once while analysing; the analysis goes on.
  Send("ping 5");
  bool found = false;
  engine_.ReadUntil("pong 5", &found, 2000);
  EXPECT_TRUE(found);
  Send("go");
  engine_.ReadUntil("Error (command not legal now): go", &found, 2000);
  EXPECT_TRUE(found);
  // Commands that would reallocate the tables in use are ignored during the search.
  Send("option Transposition_Table_MB=64");
  Send("memory 100");
  // A user move restarts the analysis on the new position (its depth starts again at 1),
  // and the lines that follow are legal from there.
  Send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForDepth(1, &seen));
  while (ThinkingDepth(seen.back()) != 1) ASSERT_TRUE(WaitForDepth(1, &seen));
  seen.clear();
  ASSERT_TRUE(WaitForDepth(3, &seen));
  Board board;
  ASSERT_TRUE(board.Play("e2e4"));
  const auto pv = ThinkingPv(seen.back());
  EXPECT_FALSE(pv.empty());
  for (const auto& m : pv) EXPECT_TRUE(board.Play(m)) << seen.back();
  Send("hint");
  Send("exit");
  const auto after = Sync(6);
  EXPECT_TRUE(AnyStartsWith(after, "Hint: "));
  EXPECT_FALSE(AnyStartsWith(after, "move "));
  // Idle again: nothing more is printed.
  EXPECT_TRUE(Sync(8).empty());
}

// Analysis goes on through a position without moves: taking the mate back analyses again.
TEST_F(XBoard, AnalysisStaysOnAcrossAMate) {
  StartGame();
  Send("force");
  Send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  Send("analyze");
  ASSERT_TRUE(WaitForDepth(2));
  Send("usermove a1a8");  // mate: nothing to analyse
  Sync(1);
  EXPECT_TRUE(Sync(2).empty());
  Send("undo");
  ASSERT_TRUE(WaitForDepth(2, nullptr, 5000));
  Send("exit");
  Sync(3);
}

// A draw claim during analysis does not end it: taking the move back is analysed again.
TEST_F(XBoard, AnalysisGoesOnAfterARepetitionClaim) {
  StartGame();
  Send("force");
  Send("analyze");
  ASSERT_TRUE(WaitForDepth(2));
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}) {
    Send(std::string("usermove ") + m);
  }
  ASSERT_TRUE(Contains(Sync(1), "1/2-1/2 {Draw by repetition}"));
  Send("undo");
  Sync(3);  // lines before the pong may still come from the search of the repeated position
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForDepth(2, &seen, 5000));
  const auto pv = ThinkingPv(seen.back());
  ASSERT_FALSE(pv.empty());
  Board board;  // the start position with three knight trips: Black to move
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) ASSERT_TRUE(board.Play(m));
  EXPECT_NE(board.Legal(pv[0]), 0u) << seen.back();
  Send("exit");
  EXPECT_FALSE(AnyStartsWith(Sync(3, 3000), "move "));
}

TEST_F(XBoard, MoveNowEndsTheSearchWithAMove) {
  StartGame("level 0 60 0");  // an hour: the budget alone would take minutes
  Send("go");
  ASSERT_TRUE(WaitForDepth(2));
  const auto start = Clock::now();
  Send("ping 21");  // while the engine thinks on its own move, answered after the move
  Send("?");
  bool found = false;
  const auto lines = engine_.ReadUntil("pong 21", &found, 5000);
  ASSERT_TRUE(found);
  EXPECT_LT(MsSince(start), 3000);
  ASSERT_GE(lines.size(), 2u);
  const std::string& move_line = lines[lines.size() - 2];
  ASSERT_TRUE(StartsWith(move_line, "move ")) << move_line;
  Board board;
  EXPECT_TRUE(board.Play(move_line.substr(5))) << move_line;
}

TEST_F(XBoard, FiftyMoveRuleIsClaimed) {
  StartGame();
  Send("force");
  Send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
  Send("usermove a1a2");
  const auto lines = Sync();
  const std::vector<std::string> expected = {"1/2-1/2 {Draw by 50 move rule}"};
  EXPECT_EQ(lines, expected);
}

TEST_F(XBoard, FiftyMoveMateIsNoDraw) {
  StartGame();
  Send("force");
  Send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
  Send("usermove a1a8");
  EXPECT_TRUE(Sync().empty());
}

TEST_F(XBoard, RepetitionIsClaimedAndTheEngineStops) {
  StartGame();
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"};
  Send("force");
  for (const char* m : moves) Send(std::string("usermove ") + m);
  EXPECT_TRUE(Sync(1).empty());
  // Out of force mode the engine would answer; the claim sends it back to waiting instead.
  Send("playother");
  Send("usermove f6g8");
  const auto lines = Sync(2);
  const std::vector<std::string> expected = {"1/2-1/2 {Draw by repetition}"};
  EXPECT_EQ(lines, expected);
}

// A FEN's half-move clock reaches back past the moves the record holds: no claim, no stray read.
TEST_F(XBoard, RepetitionLookbackStaysInsideTheRecord) {
  StartGame();
  Send("force");
  Send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 90 80");
  Send("usermove a1a2");
  Send("usermove e8d8");
  Send("usermove a2a1");
  Send("usermove d8e8");
  EXPECT_TRUE(Sync().empty());
  Send("usermove a1a2");
  Send("usermove e8d8");
  Send("usermove a2a1");
  Send("usermove d8e8");  // the FEN position a third time
  const auto lines = Sync(2);
  const std::vector<std::string> expected = {"1/2-1/2 {Draw by repetition}"};
  EXPECT_EQ(lines, expected);
}

TEST_F(XBoard, QuitDuringASearchExitsAtOnce) {
  StartGame("level 0 60 0");
  Send("go");
  ASSERT_TRUE(WaitForDepth(2));
  ExpectQuitEndsTheSearchAtOnce();
}

// cores sets the search threads (bad values are ignored silently); the engine's moves stay
// legal with helpers, and quit during a search with helpers still exits at once.
// Thinking lines go out whole, in one write each, as UCI's reports do.
TEST_F(XBoard, ThinkingLinesAreWrittenWhole) {
  StartGame();
  int pieces = 0, cut = 0;
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                          "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    Send("force");
    Send(std::string("setboard ") + fen);
    Send("sd 12");
    Send("go");
    // Read as soon as anything arrives (a busy reader, as a GUI's reading thread is), so
    // that a line written in pieces is seen in pieces.
    std::string chunk, all;
    const auto start = Clock::now();
    while (all.find("move ") == std::string::npos && MsSince(start) < 20000) {
      if (!engine_.ReadChunk(&chunk, 0)) continue;
      ++pieces;
      if (chunk.back() != '\n') ++cut;
      all += chunk;
    }
    ASSERT_NE(all.find("move "), std::string::npos) << fen;
  }
  EXPECT_EQ(cut, 0) << cut << " of " << pieces << " reads ended inside a line";
}

TEST_F(XBoard, CoresRunsHelperThreads) {
  StartGame();
  for (const std::string line : {"cores 0", "cores -2", "cores x", "cores 257", "cores", "cores 3"}) Send(line);
  EXPECT_TRUE(Sync().empty());
  Board board;
  for (const char* move : {"e2e4", "d2d4"}) {
    Send(std::string("usermove ") + move);
    ASSERT_TRUE(board.Play(move));
    const std::string reply = ReadMove();
    ASSERT_TRUE(board.Play(reply)) << reply;
  }
  Send("go");
  ASSERT_TRUE(WaitForDepth(2));
  ExpectQuitEndsTheSearchAtOnce();
}

TEST_F(XBoard, EndOfInputDuringAnalysisQuits) {
  StartGame();
  Send("analyze");
  ASSERT_TRUE(WaitForDepth(2));
  engine_.CloseInput();
  EXPECT_EQ(engine_.Wait(3000), 0);
}

// Pondering: after its move the engine ponders on the expected reply.
class XBoardPonder : public XBoard {
 protected:
  // Starts a game with pondering on, plays e2e4 and returns the engine's reply and its hint.
  void PlayIntoPonder(std::string* reply, std::string* hint) {
    StartGame("level 0 0:30 0");
    Send("hard");
    Send("usermove e2e4");
    ASSERT_TRUE(board_.Play("e2e4"));
    *reply = ReadMove();
    ASSERT_TRUE(board_.Play(*reply)) << *reply;
    bool found = false;
    const auto lines = engine_.ReadUntil("Hint: ", &found, 5000);
    ASSERT_TRUE(found);
    *hint = lines.back().substr(6);
    ASSERT_NE(board_.Legal(*hint), 0u) << *hint;
    // Let the ponder search get past its first iterations.
    ASSERT_TRUE(WaitForDepth(3));
  }
  // Plays the user move and expects a legal engine move from a search that began at depth 1.
  void ExpectFreshSearchAfter(const std::string& move) {
    Send("usermove " + move);
    ASSERT_TRUE(board_.Play(move));
    std::vector<std::string> lines;
    const std::string second = ReadMove(&lines);
    EXPECT_TRUE(board_.Play(second)) << second;
    bool restarted = false;
    for (const auto& l : lines) restarted = restarted || ThinkingDepth(l) == 1;
    EXPECT_TRUE(restarted);
  }
  Board board_;
};

TEST_F(XBoardPonder, PingIsAnsweredAtOnceWhilePondering) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  const auto start = Clock::now();
  Send("ping 11");
  bool found = false;
  engine_.ReadUntil("pong 11", &found, 3000);
  EXPECT_TRUE(found);
  EXPECT_LT(MsSince(start), 1000);
}

// "?" asks for the engine's own move; while pondering there is none and the search goes on.
TEST_F(XBoardPonder, MoveNowWhilePonderingIsIgnored) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  Send("?");
  const auto lines = Sync(12, 3000);
  EXPECT_FALSE(AnyStartsWith(lines, "move "));
  EXPECT_FALSE(AnyStartsWith(lines, "Hint: "));  // not restarted
}

// "remove" while pondering takes back the pair; the ponder move is not played on the result.
TEST_F(XBoardPonder, RemoveWhilePonderingTakesBackThePair) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  Send("remove");
  EXPECT_FALSE(AnyStartsWith(Sync(13, 3000), "move "));
  EXPECT_TRUE(Sync(14, 1000).empty());  // waiting, not pondering
  Send("usermove d2d4");
  Board board;
  ASSERT_TRUE(board.Play("d2d4"));
  const std::string second = ReadMove();
  EXPECT_TRUE(board.Play(second)) << second;
}

TEST_F(XBoardPonder, AnalyzeWhilePonderingAnalysesTheGame) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  Send("analyze");
  // The analysis starts again from depth 1, on the game position (White to move).
  std::vector<std::string> seen;
  do {
    ASSERT_TRUE(WaitForDepth(1, &seen, 5000));
  } while (ThinkingDepth(seen.back()) != 1);
  seen.clear();
  ASSERT_TRUE(WaitForDepth(3, &seen, 5000));
  const auto pv = ThinkingPv(seen.back());
  ASSERT_FALSE(pv.empty());
  EXPECT_NE(board_.Legal(pv[0]), 0u) << seen.back();
  Send("exit");
  EXPECT_FALSE(AnyStartsWith(Sync(15, 3000), "move "));
}

TEST_F(XBoardPonder, PonderHitContinuesTheSearch) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  Send("usermove " + hint);
  ASSERT_TRUE(board_.Play(hint));
  std::vector<std::string> lines;
  const std::string second = ReadMove(&lines);
  EXPECT_TRUE(board_.Play(second)) << second;
  // No new search started: no iteration begins again at depth 1.
  for (const auto& l : lines) EXPECT_NE(ThinkingDepth(l), 1) << l;
}

TEST_F(XBoardPonder, PonderMissStartsANewSearch) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  // Any legal move other than the hint.
  MoveList list;
  MoveEntry entries[MAX_MOVES];
  InitMoveList(&list, entries, board_.pos());
  GenerateLegalMoves(&list);
  std::string other;
  for (const MoveEntry* e = list.begin; e != list.end && other.empty(); ++e) {
    char text[8];
    MoveToText(text, e->move, board_.pos(), FEN_STANDARD);
    if (board_.Legal(text) != board_.Legal(hint)) other = text;
  }
  ASSERT_FALSE(other.empty());
  ExpectFreshSearchAfter(other);
}

// "easy" turns pondering off at once; the next user move gets a search of its own.
TEST_F(XBoardPonder, EasyStopsPondering) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  Send("easy");
  EXPECT_FALSE(AnyStartsWith(Sync(5, 3000), "move "));
  EXPECT_TRUE(Sync(6, 1000).empty());  // waiting, not pondering
  ExpectFreshSearchAfter(hint);
}

TEST_F(XBoardPonder, ForceStopsPonderingWithoutAMove) {
  std::string reply, hint;
  PlayIntoPonder(&reply, &hint);
  Send("force");
  const auto lines = Sync(3, 3000);
  EXPECT_FALSE(AnyStartsWith(lines, "move "));
  EXPECT_TRUE(Sync(4, 1000).empty());
}

// The engine keeps its own clock (feature time=0), while the GUI's clock for it runs from the
// sending of a move to the arrival of the answer: the delays on either side of the engine are
// the GUI's time too. Pondering on one processor beside another busy engine, as in a loaded
// tournament, those delays are a few milliseconds a move, and a clock that leaves them out
// runs ahead of the GUI's by all of them: over a long game the engine plans with time it does
// not have and loses on time. After 30 pondered moves the clock the engine believes (its debug
// time allocation at each ponder start) may not be ahead of the one the test keeps.
//
// A test of timing on a shared processor: the test's own delays in reading the engine's move
// count as the engine's time too, so a machine loaded by other tests (or a sanitizer build)
// can fail it without any fault of the engine. It runs where it is asked for,
// ZARN_TIMING_TESTS=1 (`make timing-tests`); the arithmetic of the arrival time is tested in
// make test (ControlInput).
TEST(XBoardClock, OwnClockStaysBehindTheGuisWhilePondering) {
  if (std::getenv("ZARN_TIMING_TESTS") == nullptr) GTEST_SKIP() << "timing test: set ZARN_TIMING_TESTS=1";
  EngineProcess busy(ZARN_XBOARD_BINARY, EngineProcess::OneCpu{});
  for (const char* line : {"xboard", "protover 2", "new", "force", "analyze"}) busy.Send(line);
  EngineProcess engine(ZARN_XBOARD_BINARY, EngineProcess::OneCpu{});
  bool found = false;
  engine.Send("xboard");
  engine.Send("protover 2");
  engine.ReadUntil("feature done=1", &found);
  ASSERT_TRUE(found);
  constexpr long long BASE_MS = 2000, INC_MS = 100;
  for (const char* line : {"option Debug=1", "new", "level 0 0:02 0.1", "hard"}) engine.Send(line);
  // The GUI's clock in microseconds, started before each move is written, as a GUI does: a
  // test thread that is preempted between its write and its reading of the clock must not
  // count as time the engine has.
  long long gui_clock_us = BASE_MS * 1000;  // Black's, the engine's
  long long lead = 0;                       // how far the engine's clock is ahead of the GUI's, ms
  int moves = 0;
  auto sent = Clock::now();
  engine.Send("usermove e2e4");
  for (; moves < 30; ++moves) {
    SCOPED_TRACE(moves);
    engine.ReadUntil("move ", &found, 5000);
    ASSERT_TRUE(found);
    gui_clock_us -= std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
    ASSERT_GT(gui_clock_us, 0);
    gui_clock_us += INC_MS * 1000;
    // At the ponder start: the hint, then the time allocation with the engine's own clock.
    const std::vector<std::string> lines = engine.ReadUntil("# Black : ", &found, 3000);
    if (!found) break;  // no move to ponder on: the game is over
    std::string hint;
    for (const std::string& l : lines)
      if (StartsWith(l, "Hint: ")) hint = l.substr(6);
    ASSERT_FALSE(hint.empty());
    lead = std::atoll(lines.back().c_str() + 10) - gui_clock_us / 1000;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the opponent thinks
    sent = Clock::now();
    engine.Send("usermove " + hint);
  }
  EXPECT_GE(moves, 10);
  EXPECT_LE(lead, 0) << "after " << moves << " moves the engine believes it has " << lead << " ms more than it has";
}

// Fischer Random: castling goes out as O-O / O-O-O and comes in in every form.
TEST_F(XBoard, FischerRandomCastlingNotation) {
  struct Case {
    const char* fen;  // castling is the only legal move
    const char* move;
  };
  const Case cases[] = {
      {"k7/8/8/1b6/8/7p/r6P/6KR w K - 0 1", "O-O"},     // X-FEN letter, king on g1
      {"k7/8/8/1b6/8/7p/r6P/6KR w H - 0 1", "O-O"},     // Shredder letter
      {"7k/8/8/8/6b1/1p6/1P5r/BRK5 w Q - 0 1", "O-O-O"},  // king on c1, rook on b1
      {"7k/8/8/8/6b1/1p6/1P5r/BRK5 w B - 0 1", "O-O-O"},
  };
  Handshake();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Send("new");
    Send("variant fischerandom");
    Send("level 0 0:06 0");
    Send("force");
    Send(std::string("setboard ") + c.fen);
    Send("go");
    EXPECT_EQ(ReadMove(), c.move);
    Send("force");
    Sync();
  }
  // "new" returns to the standard notation: the same castling is no longer written O-O.
  Send("new");
  Send("level 0 0:06 0");
  Send("force");
  Send(std::string("setboard ") + cases[0].fen);
  Send("go");
  const std::string standard = ReadMove();
  EXPECT_NE(standard, "O-O");
  Board board;
  ASSERT_TRUE(board.SetFen(cases[0].fen));
  EXPECT_EQ(board.Legal(standard), WHITE_OO) << standard;
}

TEST_F(XBoard, FischerRandomCastlingFromTheGui) {
  // Chess960 start with the castling paths cleared; castling letters in both notations.
  struct Case {
    const char* fen;
    const char* move;
  };
  const Case cases[] = {
      {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w KQkq - 0 1", "O-O"},
      {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea - 0 1", "O-O-O"},
      {"rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea - 0 1", "b1e1"},  // king takes rook
  };
  Handshake();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    Send("new");
    Send("variant fischerandom");
    Send("level 0 0:06 0");
    Send(std::string("setboard ") + c.fen);
    Send(std::string("usermove ") + c.move);
    Board board;
    ASSERT_TRUE(board.SetFen(c.fen));
    ASSERT_TRUE(board.Play(c.move));
    std::vector<std::string> lines;
    const std::string reply = ReadMove(&lines);
    EXPECT_FALSE(AnyStartsWith(lines, "Illegal move"));
    EXPECT_TRUE(board.Play(reply)) << reply;
    Send("force");
    Sync();
  }
}

TEST_F(XBoard, AnalyzeExitThenAGameMoveIsSearchedWithTheClock) {
  StartGame("level 0 0:10 0");  // budget about a third of a second
  Send("analyze");
  ASSERT_TRUE(WaitForDepth(2));
  Send("exit");
  Sync();
  const auto start = Clock::now();
  Send("usermove e2e4");
  const std::string reply = ReadMove(nullptr, 10000);
  EXPECT_LT(MsSince(start), 3000);
  Board board;
  ASSERT_TRUE(board.Play("e2e4"));
  EXPECT_TRUE(board.Play(reply)) << reply;
}

TEST_F(XBoard, FixedTimePerMove) {
  StartGame("level 0 60 0");
  Send("st 1");
  const auto start = Clock::now();
  Send("go");
  const std::string reply = ReadMove(nullptr, 10000);
  const long long ms = MsSince(start);
  EXPECT_GE(ms, 500);
  EXPECT_LT(ms, 3000);
  Board board;
  EXPECT_TRUE(board.Play(reply)) << reply;
}

// A large increment on a small clock must not make the engine plan past its clock.
TEST_F(XBoard, BudgetNeverExceedsTheClock) {
  StartGame("level 0 0:04 120");
  const auto start = Clock::now();
  Send("go");
  const std::string reply = ReadMove(nullptr, 10000);
  EXPECT_LT(MsSince(start), 4000);
  Board board;
  EXPECT_TRUE(board.Play(reply)) << reply;
}

// The engine's own clock is passed to the search as timed whatever its value: a clock of zero
// (an increment-only game), a huge increment on it, and a clock run below zero get a move at once.
TEST_F(XBoard, ZeroNegativeAndHugeClocksAnswerAtOnce) {
  Handshake();
  for (const char* level : {"level 0 0 1", "level 0 0 999999999"}) {
    SCOPED_TRACE(level);
    Send("new");
    Send(level);
    const auto start = Clock::now();
    Send("go");
    const std::string reply = ReadMove(nullptr, 3000);
    EXPECT_LT(MsSince(start), 3000);
    Board board;
    EXPECT_TRUE(board.Play(reply)) << reply;
    Send("force");
    Sync();
  }
  // Black's clock runs out while White waits for its move; taken back to Black's turn, the
  // engine plays Black on a clock below zero.
  Send("new");
  Send("level 0 0:01 0");
  Send("go");
  const std::string first = ReadMove(nullptr, 3000);
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  Send("usermove g8f6");
  EXPECT_FALSE(ReadMove(nullptr, 3000).empty());
  Send("force");
  Send("undo");
  Send("undo");
  Sync();
  const auto start = Clock::now();
  Send("go");
  const std::string reply = ReadMove(nullptr, 3000);
  EXPECT_LT(MsSince(start), 3000);
  Board board;
  ASSERT_TRUE(board.Play(first)) << first;
  EXPECT_TRUE(board.Play(reply)) << reply;
}

int Deepest(const std::vector<std::string>& lines) {
  int deepest = 0;
  for (const auto& l : lines) deepest = std::max(deepest, ThinkingDepth(l));
  return deepest;
}

TEST_F(XBoard, DepthLimitAndItsReset) {
  StartGame("level 0 0:20 0");
  Board board;
  // sd with 0 or less is ignored: a normal search, not one that ends before its first iteration.
  Send("sd 0");
  Send("sd -4");
  Send("go");
  std::vector<std::string> lines;
  std::string reply = ReadMove(&lines);
  EXPECT_TRUE(board.Play(reply)) << reply;
  EXPECT_GT(Deepest(lines), 2);
  Send("sd 2");
  Send("force");
  Send("go");
  reply = ReadMove(&lines);
  EXPECT_TRUE(board.Play(reply)) << reply;
  EXPECT_EQ(Deepest(lines), 2);
  // "new" clears the depth limit.
  Send("new");
  Send("level 0 0:20 0");
  Send("go");
  reply = ReadMove(&lines);
  EXPECT_GT(Deepest(lines), 2);
}

TEST_F(XBoard, OptionsAndMemoryAcceptOnlySensibleSizes) {
  Handshake();
  for (const std::string line : {"option Transposition_Table_MB=0", "option Transposition_Table_MB=9000",
                                 "option Eval_Cache_MB=-5", "option Pawn_Info_Cache_MB=abc", "option Nonsense=3",
                                 "option Transposition_Table_MB", "memory 0", "memory 100000", "memory -1",
                                 "option Transposition_Table_MB=16", "option Eval_Cache_MB=2",
                                 "option Pawn_Info_Cache_MB=2", "memory 40", "option Debug=0"}) {
    Send(line);
  }
  EXPECT_TRUE(Sync().empty());
  Send("new");
  Send("level 0 0:10 0");
  Send("go");
  Board board;
  const std::string reply = ReadMove();
  EXPECT_TRUE(board.Play(reply)) << reply;
}

// memory N: the cache sizes set in the options are kept where they fit, the table takes the
// rest, and the three never exceed N (each rounds up to a power of two; 1 MB is the least).
TEST_F(XBoard, MemoryKeepsTheCacheOptionsAndStaysWithinItsBudget) {
  Handshake();
  Send("option Debug=1");
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  const struct {
    const char* options;
    const char* memory;
    const char* said;
  } cases[] = {
      {"", "memory 64", "# memory 64: Transposition_Table_MB 32, Eval_Cache_MB 3, Pawn_Info_Cache_MB 1"},
      {"option Eval_Cache_MB=16", "memory 64", "# memory 64: Transposition_Table_MB 32, Eval_Cache_MB 16, Pawn_Info_Cache_MB 1"},
      {"option Pawn_Info_Cache_MB=8", "memory 300",
       "# memory 300: Transposition_Table_MB 256, Eval_Cache_MB 16, Pawn_Info_Cache_MB 8"},
      // Caches too large for the budget give way, the larger first.
      {"", "memory 20", "# memory 20: Transposition_Table_MB 2, Eval_Cache_MB 8, Pawn_Info_Cache_MB 8"},
      {"", "memory 4", "# memory 4: Transposition_Table_MB 1, Eval_Cache_MB 1, Pawn_Info_Cache_MB 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memory);
    if (c.options[0] != '\0') Send(c.options);
    Send(c.memory);
    EXPECT_EQ(Sync(), std::vector<std::string>{c.said});
  }
}

// Mate scores in the protocol's form, 100000 + N for a mate in N moves, which GUIs show as #N.
TEST_F(XBoard, MateScoresInTheProtocolsForm) {
  const struct {
    const char* fen;
    int score;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 100001},  // Ra8 mates
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -100001},        // Kb8, then Rh8 mates
  };
  // No clock: the searches run to their depth.
  Handshake();
  Send("new");
  Send("post");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Send("force");
    Send(std::string("setboard ") + c.fen);
    Send("sd 4");
    Send("go");
    std::vector<std::string> lines;
    ASSERT_FALSE(ReadMove(&lines).empty());
    int last = 0;
    for (const std::string& l : lines) {
      std::istringstream in(l);
      int depth = 0, score = 0;
      if (ThinkingDepth(l) > 0 && in >> depth >> score) last = score;
    }
    EXPECT_EQ(last, c.score);
  }
}

// Move Overhead from the same table as under UCI: the time allocation takes it off the clock.
TEST_F(XBoard, MoveOverheadIsAnOption) {
  Handshake();
  Send("option Debug=1");
  Send("option Move Overhead=500");
  Send("option Move Overhead=5001");  // outside the range: ignored
  Send("new");
  Send("level 0 0:30 0");
  Send("go");
  bool found = false;
  const std::vector<std::string> lines = engine_.ReadUntil("# Move overhead: ", &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(lines.back(), "# Move overhead: 500");
  Send("?");
  EXPECT_FALSE(ReadMove().empty());
}

// One carriage return before the line end belongs to the line end; under Debug a refused
// setboard says why.
TEST_F(XBoard, CarriageReturnsAndSetboardRefusalsUnderDebug) {
  Send("xboard\r");
  Send("protover 2\r");
  bool found = false;
  engine_.ReadUntil("feature done=1", &found);
  ASSERT_TRUE(found);
  Send("ping 5\r");
  std::string line;
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "pong 5");
  Send("option Debug=1\r");
  ASSERT_TRUE(engine_.ReadLine(&line));
  EXPECT_EQ(line, "# Debug output enabled");
  const struct {
    std::string setboard;
    const char* why;
  } cases[] = {
      {"setboard 4k3/8/8/8/8/8/8/3KK3 w - - 0 1\r", "# setboard refused: a side without exactly one king"},
      {"setboard 4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", "# setboard refused: the side not to move is in check"},
      {"setboard " + std::string(300, 'p') + " w - - 0 1", "# setboard refused: longer than 126 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Send(c.setboard);
    EXPECT_EQ(Sync(), (std::vector<std::string>{"tellusererror Illegal position", c.why}));
  }
  Send("quit\r");
  EXPECT_EQ(engine_.Wait(), 0);
}

}  // namespace

#endif  // ZARN_XBOARD_BINARY

namespace {

// The strength options under XBoard: a weakened engine still answers each move of a game
// legally and at once (the node limit is far below what a 5-minute game allows per move).
TEST_F(XBoard, LimitedStrengthPlaysLegalMovesQuickly) {
  Handshake();
  Send("option UCI_Elo=100");  // outside the range: ignored
  Send("option UCI_LimitStrength=1");
  Send("option UCI_Elo=" + std::to_string(STRENGTH_ELO_MIN));
  EXPECT_TRUE(Sync().empty());
  Send("new");
  Send("level 0 5 0");
  Board board;
  Send("go");
  for (int move = 0; move < 8; ++move) {
    SCOPED_TRACE(move);
    const auto start = Clock::now();
    const std::string reply = ReadMove(nullptr, 5000);
    EXPECT_LT(MsSince(start), 2000);
    ASSERT_TRUE(board.Play(reply)) << reply;
    // Black answers with its first legal move; such play can be mated (or stalemated) early,
    // and then the game is over.
    const std::vector<Move> legal = LegalMoves(board.pos());
    if (legal.empty()) break;
    char answer_text[8];
    MoveToText(answer_text, legal.front(), board.pos(), FEN_STANDARD);
    const std::string answer = answer_text;
    ASSERT_TRUE(board.Play(answer));
    Send("usermove " + answer);
  }
}

}  // namespace
