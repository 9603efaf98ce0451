// The search through the real binary, as a GUI drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "search/strength.h"
#include "support/engine_process.h"

namespace {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The engine after its start-up announcement.
class Zarn {
 public:
  Zarn() : process_(ZARN_BINARY) { AwaitUciOk(); }
  explicit Zarn(EngineProcess::OneCpu one) : process_(ZARN_BINARY, one) { AwaitUciOk(); }

  void Send(const std::string& line) { process_.Send(line); }

  // All lines up to and including the first that starts with prefix.
  std::vector<std::string> Until(const std::string& prefix, int timeout_ms = 20000) {
    bool found = false;
    std::vector<std::string> lines = process_.ReadUntil(prefix, &found, timeout_ms);
    EXPECT_TRUE(found) << "no line starting with \"" << prefix << "\"";
    return lines;
  }

  // Lines that arrive within ms; none of them may be a bestmove line.
  std::vector<std::string> QuietFor(int ms) {
    std::vector<std::string> lines;
    const long long deadline = NowMs() + ms;
    std::string line;
    for (long long left; (left = deadline - NowMs()) > 0;) {
      if (!process_.ReadLine(&line, static_cast<int>(left))) break;
      EXPECT_FALSE(StartsWith(line, "bestmove")) << "early " << line;
      lines.push_back(line);
    }
    return lines;
  }

  // The legal moves of the current position, from the legalmoves debug command.
  std::set<std::string> LegalMoves() {
    Send("legalmoves");
    Send("isready");
    std::set<std::string> moves;
    for (const std::string& line : Until("readyok"))
      if (StartsWith(line, "# ") && !StartsWith(line, "# -")) moves.insert(line.substr(2));
    return moves;
  }

  EngineProcess& process() { return process_; }

 private:
  void AwaitUciOk() {
    bool found = false;
    process_.ReadUntil("uciok", &found);
    EXPECT_TRUE(found) << "no uciok";
  }

  EngineProcess process_;
};

std::string BestMove(const std::vector<std::string>& lines) {
  if (lines.empty() || !StartsWith(lines.back(), "bestmove ")) return "";
  std::string rest = lines.back().substr(9);
  return rest.substr(0, rest.find(' '));
}

// The first move of an info line's principal variation; empty when the line has none.
std::string FirstPvMove(const std::string& line) {
  const size_t pv = line.find(" pv ");
  if (pv == std::string::npos) return "";
  return line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
}

int CountIf(const std::vector<std::string>& lines, const std::string& prefix, const std::string& part = "") {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return StartsWith(l, prefix) && Contains(l, part);
  }));
}

}  // namespace

TEST(SearchE2E, GoDepthReportsEachIterationAndOneLegalMove) {
  Zarn zarn;
  zarn.Send("position startpos moves e2e4");
  const std::set<std::string> legal = zarn.LegalMoves();
  zarn.Send("go depth 5");
  const std::vector<std::string> lines = zarn.Until("bestmove");
  for (int d = 1; d <= 5; ++d) {
    SCOPED_TRACE(d);
    const std::string depth = "depth " + std::to_string(d) + " ";
    EXPECT_EQ(CountIf(lines, "info " + depth + "time "), 1);
    EXPECT_EQ(CountIf(lines, "info score ", depth), 1);
  }
  EXPECT_EQ(CountIf(lines, "info depth 6 "), 0);
  EXPECT_EQ(CountIf(lines, "bestmove"), 1);
  EXPECT_EQ(legal.count(BestMove(lines)), 1u) << lines.back();
  // Every score line carries a principal variation that starts with a legal move.
  for (const std::string& l : lines)
    if (StartsWith(l, "info score ")) {
      ASSERT_TRUE(Contains(l, " pv ")) << l;
      EXPECT_EQ(legal.count(FirstPvMove(l)), 1u) << l;
    }
}

// Helper threads search past a depth limit to keep the table filling, but none of their
// deeper lines may be reported or played. On one processor the main search finishes its last
// iteration while the helpers are already deeper, which is when a helper's deeper line would win.
TEST(SearchE2E, DepthLimitHoldsWithHelperThreads) {
  Zarn zarn{EngineProcess::OneCpu{}};
  zarn.Send("setoption name Threads value 4");
  const char* positions[] = {
      "position startpos",
      "position startpos moves e2e4",
      "position startpos moves d2d4 g8f6",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  for (int round = 0; round < 2; ++round) {
    for (const char* position : positions) {
      SCOPED_TRACE(position);
      zarn.Send("ucinewgame");
      zarn.Send(position);
      zarn.Send("go depth 6");
      const std::vector<std::string> lines = zarn.Until("bestmove");
      std::string last_pv;
      for (const std::string& l : lines) {
        const size_t at = l.find(" depth ");
        if (at == std::string::npos) continue;
        EXPECT_LE(std::stoi(l.substr(at + 7)), 6) << l;
        if (StartsWith(l, "info score ")) last_pv = FirstPvMove(l);
      }
      EXPECT_EQ(BestMove(lines), last_pv);
    }
  }
}

// Every line goes out whole, in one write: written in pieces, a search's hundreds of report
// lines cost a system call per piece and wake the GUI for each, time that short games take
// from the search. Read as it arrives, the output then never stops inside a line.
TEST(SearchE2E, ReportLinesAreWrittenWhole) {
  Zarn zarn;
  int pieces = 0, cut = 0;
  for (const char* position : {"position startpos moves e2e4 e7e5 g1f3", "position startpos moves d2d4 g8f6 c2c4",
                               "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    zarn.Send(position);
    zarn.Send("go depth 10");
    // Read as soon as anything arrives (a busy reader, as a GUI's reading thread is), so that
    // a line written in pieces is seen in pieces.
    std::string chunk, all;
    const long long deadline = NowMs() + 20000;
    while (all.find("bestmove") == std::string::npos && NowMs() < deadline) {
      if (!zarn.process().ReadChunk(&chunk, 0)) continue;
      ++pieces;
      if (chunk.back() != '\n') ++cut;
      all += chunk;
    }
    ASSERT_NE(all.find("bestmove"), std::string::npos) << position;
  }
  EXPECT_EQ(cut, 0) << cut << " of " << pieces << " reads ended inside a line";
}

TEST(SearchE2E, MateScoresPrintTheDistance) {
  struct MateCase {
    const char* fen;
    int mate_in;
  };
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2},
      {"1r4k1/r7/8/8/8/8/8/7K b - - 0 1", 2},
      {"1rr3k1/5ppp/8/8/8/3R4/3R1PPP/3Q2K1 w - - 0 1", 3},
      {"3q2k1/3r1ppp/3r4/8/8/8/5PPP/1RR3K1 b - - 0 1", 3},
  };
  Zarn zarn;
  for (const MateCase& c : cases) {
    SCOPED_TRACE(c.fen);
    zarn.Send(std::string("position fen ") + c.fen);
    zarn.Send("go depth " + std::to_string(2 * c.mate_in + 2));
    const std::vector<std::string> lines = zarn.Until("bestmove");
    std::string last_score;
    for (const std::string& l : lines)
      if (StartsWith(l, "info score ")) last_score = l;
    EXPECT_TRUE(StartsWith(last_score, "info score mate " + std::to_string(c.mate_in) + " ")) << last_score;
  }
}

TEST(SearchE2E, InfiniteRunsUntilStop) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("go infinite");
  zarn.QuietFor(400);
  const long long sent = NowMs();
  zarn.Send("stop");
  const std::vector<std::string> lines = zarn.Until("bestmove", 5000);
  EXPECT_FALSE(BestMove(lines).empty());
  EXPECT_LT(NowMs() - sent, 5000);
}

TEST(SearchE2E, IsreadyIsAnsweredWhileTheSearchGoesOn) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("go infinite");
  zarn.QuietFor(200);
  zarn.Send("isready");
  for (const std::string& l : zarn.Until("readyok", 5000)) EXPECT_FALSE(StartsWith(l, "bestmove")) << l;
  // Still searching: more reports follow, and no bestmove until stop.
  const std::vector<std::string> after = zarn.QuietFor(1500);
  EXPECT_GT(CountIf(after, "info "), 0);
  zarn.Send("stop");
  zarn.Until("bestmove", 5000);
}

TEST(SearchE2E, NodeLimitEndsTheSearch) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("go nodes 50000");
  const std::vector<std::string> lines = zarn.Until("bestmove", 20000);
  EXPECT_FALSE(BestMove(lines).empty());
}

// A search cut short plays the best line of its unfinished iteration; when that line's move
// is not the last one reported, it is reported before bestmove, so a GUI's last line starts
// with the move played. Node limits make the searches repeatable; in the middle of the table
// (Kiwipete near 100000 nodes) the unfinished iteration has changed its mind.
TEST(SearchE2E, BestMoveStartsTheLastReportedLine) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  Zarn zarn;
  for (const char* fen : fens)
    for (int nodes = 80000; nodes <= 120000; nodes += 6500) {
      SCOPED_TRACE(std::string(fen) + " nodes " + std::to_string(nodes));
      zarn.Send("ucinewgame");
      zarn.Send(std::string("position fen ") + fen);
      zarn.Send("go nodes " + std::to_string(nodes));
      const std::vector<std::string> lines = zarn.Until("bestmove");
      std::string first;
      for (const std::string& l : lines)
        if (StartsWith(l, "info ") && Contains(l, " pv ")) first = FirstPvMove(l);
      EXPECT_EQ(BestMove(lines), first);
    }
}

TEST(SearchE2E, MoveTimeEndsNearItsTime) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("isready");
  zarn.Until("readyok");
  const long long sent = NowMs();
  zarn.Send("go movetime 200");
  const std::vector<std::string> lines = zarn.Until("bestmove", 20000);
  const long long took = NowMs() - sent;
  EXPECT_FALSE(BestMove(lines).empty());
  EXPECT_GE(took, 150);
  EXPECT_LT(took, 5000);  // a hang guard, not a speed test
}

TEST(SearchE2E, DebugPrintsTheTimeAllocation) {
  Zarn zarn;
  zarn.Send("setoption name Reference_Mode value true");  // the designed budget
  zarn.Send("setoption name Move Overhead value 0");
  zarn.Send("debug on");
  zarn.Send("position startpos");
  zarn.Send("go wtime 60000 btime 60000");
  const std::vector<std::string> lines = zarn.Until("bestmove", 20000);
  const std::vector<std::string> expected = {
      "info string Time allocation:",
      "info string Budget: 2000 Reserve: 500 (0 moves to go)",
      "info string White : 60000 / 0",
      "info string Black : 60000 / 0",
      "info string Move overhead: 0",
  };
  auto first = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(first, lines.end());
  ASSERT_GE(lines.end() - first, 5);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(first[i], expected[i]);
  EXPECT_EQ(CountIf(lines, "info string Transposition Table:"), 1);
}

TEST(SearchE2E, MultiPvPrintsEveryVariation) {
  Zarn zarn;
  zarn.Send("setoption name MultiPV value 3");
  zarn.Send("position startpos");
  zarn.Send("go depth 4");
  const std::vector<std::string> lines = zarn.Until("bestmove");
  for (int d = 1; d <= 4; ++d) {
    for (int k = 1; k <= 3; ++k) {
      const std::string depth = " depth " + std::to_string(d) + " ";
      const std::string multipv = " multipv " + std::to_string(k) + " pv ";
      const int n = static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return StartsWith(l, "info score ") && Contains(l, depth) && Contains(l, multipv);
      }));
      EXPECT_EQ(n, 1) << "depth " << d << " multipv " << k;
    }
  }
  EXPECT_EQ(CountIf(lines, "info score ", " multipv 4 "), 0);

  // Two legal moves: two lines per iteration, none of them left over from an earlier one.
  zarn.Send("position fen k7/8/2K5/8/8/8/8/8 b - - 0 1");
  zarn.Send("go depth 4");
  const std::vector<std::string> few = zarn.Until("bestmove");
  EXPECT_EQ(CountIf(few, "info score "), 8);
  EXPECT_EQ(CountIf(few, "info score ", " multipv 3 "), 0);
  for (int d = 1; d <= 4; ++d)
    EXPECT_EQ(CountIf(few, "info score ", " depth " + std::to_string(d) + " "), 2) << d;
}

TEST(SearchE2E, InfoDepthHidesEarlyCurrmoveLines) {
  Zarn zarn;
  zarn.Send("setoption name Info_Depth value 5");
  zarn.Send("position startpos");
  zarn.Send("go depth 6");
  const std::vector<std::string> lines = zarn.Until("bestmove");
  bool past_four = false;
  int late_currmoves = 0;
  for (const std::string& l : lines) {
    if (StartsWith(l, "info currmove")) {
      EXPECT_TRUE(past_four) << l;
      ++late_currmoves;
    }
    if (StartsWith(l, "info score ") && Contains(l, " depth 4 ")) past_four = true;
  }
  EXPECT_GT(late_currmoves, 0);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(CountIf(lines, "info score ", "depth " + std::to_string(d) + " "), 1);
}

TEST(SearchE2E, InfiniteMateTargetWaitsForStop) {
  Zarn zarn;
  zarn.Send("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
  zarn.Send("go infinite mate 2");
  const std::vector<std::string> lines = zarn.Until("info score mate 2 ", 20000);
  for (const std::string& l : lines) EXPECT_FALSE(StartsWith(l, "bestmove")) << l;
  zarn.QuietFor(300);
  zarn.Send("stop");
  const std::vector<std::string> end = zarn.Until("bestmove", 5000);
  EXPECT_EQ(BestMove(end).size(), 4u);
}

TEST(SearchE2E, SearchmovesRestrictsTheAnswer) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("go depth 5 searchmoves a2a3 h2h3");
  const std::string best = BestMove(zarn.Until("bestmove"));
  EXPECT_TRUE(best == "a2a3" || best == "h2h3") << best;
}

TEST(SearchE2E, QuitDuringASearchExitsWithoutBestmove) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("go infinite");
  zarn.QuietFor(200);
  zarn.Send("quit");
  EXPECT_EQ(zarn.process().Wait(5000), 0);
  std::string line;
  while (zarn.process().ReadLine(&line, 1000)) EXPECT_FALSE(StartsWith(line, "bestmove")) << line;
}

// Commands are answered in the order they came, also when quit follows at once: an isready
// sent just before quit still gets its readyok, and nothing comes after it.
TEST(SearchE2E, IsreadyJustBeforeQuitIsStillAnswered) {
  for (const char* end : {"isready\nquit\n", "isready\nisready\n"}) {
    SCOPED_TRACE(end);
    Zarn zarn;
    zarn.Send("position startpos");
    zarn.Send("go infinite");
    zarn.QuietFor(100);
    zarn.process().SendRaw(end);
    if (std::string(end).find("quit") == std::string::npos) zarn.process().CloseInput();
    EXPECT_EQ(zarn.process().Wait(5000), 0);
    int readyok = 0;
    std::string line;
    while (zarn.process().ReadLine(&line, 1000)) {
      EXPECT_FALSE(StartsWith(line, "bestmove")) << line;
      if (line == "readyok") ++readyok;
    }
    EXPECT_EQ(readyok, std::string(end) == "isready\nquit\n" ? 1 : 2);
  }
}

TEST(SearchE2E, EndOfInputDuringASearchIsQuit) {
  Zarn zarn;
  zarn.Send("position startpos");
  zarn.Send("go infinite");
  zarn.QuietFor(200);
  zarn.process().CloseInput();
  EXPECT_EQ(zarn.process().Wait(5000), 0);
}

TEST(SearchE2E, NoLegalMoveAnswersNoneAndStaysReady) {
  Zarn zarn;
  for (const char* fen : {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    zarn.Send(std::string("position fen ") + fen);
    zarn.Send("go depth 3");
    const std::vector<std::string> lines = zarn.Until("bestmove", 5000);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "info string Error: No legal moves");
    EXPECT_EQ(lines.back(), "bestmove (none)");
    zarn.Send("isready");
    zarn.Until("readyok", 5000);
  }
}

TEST(SearchE2E, SearchThatEndsByItselfWaitsInInfiniteAndPonder) {
  struct WaitCase {
    const char* name;
    const char* fen;
    const char* go;
    const char* release;
  };
  const WaitCase cases[] = {
      {"one legal move, infinite", "k7/8/1K6/8/8/8/8/7R b - - 0 1", "go infinite", "stop"},
      {"one legal move, infinite to depth 3", "k7/8/1K6/8/8/8/8/7R b - - 0 1", "go infinite depth 3", "stop"},
      {"infinite reaching a node limit", "startpos", "go infinite nodes 20000", "stop"},
      {"ponder reaching its depth limit, stop", "startpos", "go ponder depth 3 wtime 10000 btime 10000", "stop"},
      {"ponder reaching its depth limit, ponderhit", "startpos", "go ponder depth 3 wtime 10000 btime 10000",
       "ponderhit"},
  };
  Zarn zarn;
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    zarn.Send(std::string("position ") + (std::string(c.fen) == "startpos" ? "startpos" : std::string("fen ") + c.fen));
    zarn.Send(c.go);
    zarn.QuietFor(600);
    zarn.Send("isready");
    zarn.Until("readyok", 5000);
    const long long sent = NowMs();
    zarn.Send(c.release);
    const std::vector<std::string> lines = zarn.Until("bestmove", 5000);
    EXPECT_EQ(BestMove(lines).size(), 4u);
    EXPECT_LT(NowMs() - sent, 3000);
  }
}

TEST(SearchE2E, PonderhitTurnsAPonderSearchIntoATimedOne) {
  Zarn zarn;
  zarn.Send("position startpos moves e2e4 e7e5");
  zarn.Send("go ponder wtime 3000 btime 3000");
  zarn.QuietFor(500);  // no stop for time while pondering, far past the 100 ms budget
  const long long sent = NowMs();
  zarn.Send("ponderhit");
  const std::vector<std::string> lines = zarn.Until("bestmove", 10000);
  EXPECT_EQ(BestMove(lines).size(), 4u);
  EXPECT_LT(NowMs() - sent, 3000);  // the budget now runs from the ponder hit
}

TEST(SearchE2E, StopLeavesThePositionAsBeforeGo) {
  Zarn zarn;
  zarn.Send("position startpos moves e2e4 c7c5 g1f3");
  auto board = [&zarn] {
    zarn.Send("printposition");
    zarn.Send("isready");
    std::vector<std::string> lines = zarn.Until("readyok");
    lines.pop_back();
    return lines;
  };
  const std::vector<std::string> before = board();
  ASSERT_FALSE(before.empty());
  zarn.Send("go infinite");
  zarn.QuietFor(300);
  zarn.Send("stop");
  zarn.Until("bestmove", 5000);
  EXPECT_EQ(board(), before);
  zarn.Send("go nodes 20000");
  zarn.Until("bestmove", 20000);
  EXPECT_EQ(board(), before);
}

// Any clock field or move time makes the search timed, whatever its value: a zero, negative or
// spent clock gets the smallest budget and a legal answer at once, never an untimed search.
TEST(SearchE2E, ZeroNegativeAndHugeClocksAnswerAtOnce) {
  const char* gos[] = {
      "go wtime 0 btime 0",
      "go wtime 0 btime 0 movestogo 1",
      "go wtime 0 btime 0 winc 0 binc 0",
      "go btime 0",
      "go winc 0",
      "go movestogo 0",
      "go movetime 0",
      "go depth 30 wtime 0 btime 0",
      "go wtime -100 btime -100",
      "go movetime -5",
      "go wtime -99999999999 btime -99999999999",
      "go wtime 0 btime 0 winc 99999999999 binc 99999999999",
      "go wtime 99999999999 btime 99999999999 movestogo 99999999999",
  };
  for (const char* go : gos) {
    SCOPED_TRACE(go);
    Zarn zarn;
    zarn.Send("position startpos moves d2d4");
    const std::set<std::string> legal = zarn.LegalMoves();
    const long long sent = NowMs();
    zarn.Send(go);
    const std::vector<std::string> lines = zarn.Until("bestmove", 3000);
    EXPECT_LT(NowMs() - sent, 3000);
    EXPECT_EQ(legal.count(BestMove(lines)), 1u) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(CountIf(lines, "bestmove"), 1);
  }
}
namespace {

// The budget line of the debug time allocation of one search.
std::string BudgetLine(Zarn& zarn, const std::string& go) {
  zarn.Send(go);
  for (const std::string& l : zarn.Until("bestmove", 20000))
    if (StartsWith(l, "info string Budget: ")) return l;
  return "";
}

}  // namespace

// Move Overhead comes off the clock before the budget is computed: 6 s with 300 ms of overhead
// get the budget of 5.7 s without, whatever the allocation rule is.
TEST(SearchE2E, MoveOverheadComesOffTheBudget) {
  Zarn zarn;
  zarn.Send("debug on");
  zarn.Send("position startpos moves e2e4");
  zarn.Send("setoption name Move Overhead value 0");
  const std::string plain = BudgetLine(zarn, "go wtime 5700 btime 5700 winc 50 binc 50");
  const std::string longer = BudgetLine(zarn, "go wtime 6000 btime 6000 winc 50 binc 50");
  zarn.Send("setoption name Move Overhead value 300");
  zarn.Send("go wtime 6000 btime 6000 winc 50 binc 50");
  const std::vector<std::string> lines = zarn.Until("bestmove", 20000);
  std::string with_overhead;
  for (const std::string& l : lines)
    if (StartsWith(l, "info string Budget: ")) with_overhead = l;
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(with_overhead, plain);
  EXPECT_NE(with_overhead, longer);
  EXPECT_EQ(CountIf(lines, "info string Move overhead: 300"), 1);
}

// bestmove names the expected reply whenever the principal variation has one, and it is
// legal after the best move; a mate in one has no reply and keeps the plain form.
TEST(SearchE2E, BestMoveNamesALegalPonderMove) {
  const struct {
    const char* position;
    const char* go;
    bool ponder;
  } cases[] = {
      {"position startpos", "go depth 6", true},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go depth 5", true},
      {"position startpos moves e2e4 e7e5", "go wtime 2000 btime 2000", true},
      // Chess960 castling rights, moves in king-takes-rook form.
      {"position fen 2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1", "go depth 5", true},
      {"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go depth 4", false},  // Ra8 mates
  };
  Zarn zarn;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    // Moves are checked by playing them: a moves list stops at its first illegal word, and
    // the engine reads castling in the notation it writes (king takes rook under Chess960),
    // which the legalmoves listing does not use.
    const std::string moves = std::string(c.position).find(" moves ") == std::string::npos ? " moves " : " ";
    const auto board_after = [&](const std::string& played) {
      zarn.Send(c.position + (played.empty() ? "" : moves + played));
      zarn.Send("printposition");
      zarn.Send("isready");
      return zarn.Until("readyok");
    };
    const std::vector<std::string> before = board_after("");
    zarn.Send(c.position);
    zarn.Send(c.go);
    const std::string last = zarn.Until("bestmove").back();
    const std::string best = BestMove({last});
    const std::vector<std::string> after_best = board_after(best);
    EXPECT_NE(after_best, before) << last;
    const size_t at = last.find(" ponder ");
    ASSERT_EQ(at != std::string::npos, c.ponder) << last;
    if (!c.ponder) {
      EXPECT_EQ(last, "bestmove " + best);
      continue;
    }
    const std::string reply = last.substr(at + 8);
    EXPECT_NE(board_after(best + " " + reply), after_best) << last;
  }
}

// At the lowest rating every go is still answered with a legal move within its time: clocks
// from short to long, a move time, a node limit, a depth, and a ponder search with ponderhit.
TEST(SearchE2E, LimitedStrengthAnswersEveryGoLegallyInTime) {
  Zarn zarn;
  zarn.Send("setoption name UCI_LimitStrength value true");
  zarn.Send("setoption name UCI_Elo value 1");  // refused: outside the range
  zarn.Send("setoption name UCI_Elo value " + std::to_string(STRENGTH_ELO_MIN));
  const struct {
    const char* go;
    int limit_ms;
  } cases[] = {
      {"go wtime 300 btime 300", 300},
      {"go wtime 100 btime 100 winc 10 binc 10", 100},
      {"go wtime 60000 btime 60000", 5000},
      {"go movetime 200", 1000},
      {"go nodes 50", 1000},
      {"go depth 2", 1000},
  };
  std::vector<std::string> game;
  for (int ply = 0; ply < 12; ++ply) {
    const auto& c = cases[ply % (sizeof cases / sizeof cases[0])];
    SCOPED_TRACE(std::to_string(ply) + ": " + c.go);
    std::string position = "position startpos";
    if (!game.empty()) position += " moves";
    for (const std::string& m : game) position += " " + m;
    zarn.Send(position);
    const std::set<std::string> legal = zarn.LegalMoves();
    const long long sent = NowMs();
    zarn.Send(c.go);
    const std::string best = BestMove(zarn.Until("bestmove", 10000));
    EXPECT_LE(NowMs() - sent, c.limit_ms + 200);
    ASSERT_EQ(legal.count(best), 1u) << best;
    game.push_back(best);
  }
  zarn.Send("go ponder wtime 1000 btime 1000");
  zarn.QuietFor(200);  // a ponder search answers only after ponderhit, even when done
  zarn.Send("ponderhit");
  EXPECT_EQ(BestMove(zarn.Until("bestmove", 3000)).size(), 4u);
}

// The same commands from a fresh start give the same search, in either engine: two processes
// print the same lines (times and speeds aside) and count the same nodes, through a second
// search that starts from the first one's table and histories. The table is small, so that
// its indices and replacements, which follow the keys, shape the trees.
TEST(SearchE2E, FreshProcessesRepeatTheSearch) {
  const auto session = [](const std::string& setup) {
    Zarn zarn;
    zarn.Send("setoption name Hash value 1");
    if (!setup.empty()) zarn.Send(setup);
    std::vector<std::string> out;
    for (const char* go : {"go depth 9", "go depth 12"}) {
      zarn.Send(std::string("position startpos moves e2e4 c7c5 g1f3") + (out.empty() ? "" : " d7d6"));
      zarn.Send(go);
      for (std::string line : zarn.Until("bestmove")) {
        // Times and speeds are the clock's; everything else is the search's.
        for (const std::string field : {" time ", " nps "}) {
          const size_t at = line.find(field);
          if (at != std::string::npos) line.erase(at, line.find(' ', at + field.size()) - at);
        }
        out.push_back(line);
      }
    }
    return out;
  };
  for (const std::string setup : {"", "setoption name Reference_Mode value true"}) {
    SCOPED_TRACE(setup);
    const std::vector<std::string> first = session(setup);
    ASSERT_GT(CountIf(first, "info ", " nodes "), 2);
    EXPECT_EQ(session(setup), first);
  }
}
