// The UCI command handler, in-process: what each line does to the Engine record.
#include "protocol/uci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/frontend.h"
#include "protocol_support.h"
#include "search/strength.h"
#include "search/think.h"

namespace {

using namespace protocol_test;

// A field added to SearchLimits must be added here, or a wrong value in it goes unnoticed. The
// start time, elapsed time, budget and reserve are compared as well, so a go line that filled them
// while being read would fail its case.
bool LimitsEqual(const SearchLimits& a, const SearchLimits& b) {
  return a.infinite == b.infinite && a.timed == b.timed && a.wtime == b.wtime && a.btime == b.btime &&
         a.winc == b.winc && a.binc == b.binc && a.movestogo == b.movestogo && a.start_time == b.start_time &&
         a.elapsed == b.elapsed && a.budget == b.budget && a.reserve == b.reserve && a.mate == b.mate &&
         a.depth == b.depth && a.nodes == b.nodes && a.movetime == b.movetime &&
         a.searchmoves == b.searchmoves;
}

// Used only for failure messages. It leaves out start_time, elapsed, budget and reserve, so when
// the printed values look right, the difference is in one of those four.
std::string Describe(const SearchLimits& l) {
  char text[256];
  std::snprintf(text, sizeof text,
                "infinite %d timed %d wtime %d btime %d winc %d binc %d movestogo %d mate %d depth %d nodes %d "
                "movetime %d searchmoves %d",
                l.infinite, l.timed, l.wtime, l.btime, l.winc, l.binc, l.movestogo, l.mate, l.depth, l.nodes,
                l.movetime, l.searchmoves);
  return text;
}

// The tests put one line at a time into the record and then read its fields. No search is run by
// Handle: a "go" shows only in the limits and flags it leaves, and tests that need a running
// search set those flags by hand.
class UciHandler : public ::testing::Test {
 protected:
  // The reset comes before the allocation, the same order the option tests use when they start
  // over from the defaults.
  void SetUp() override {
    InitEngineTablesOnce();
    engine_ = CreateFrontEnd();
    ResetEngine(engine_, PROTOCOL_UCI);
    AllocateTables(engine_);
  }
  void TearDown() override { FreeTables(engine_); }

  // Handles one line as the loop would and returns what it printed.
  std::string Handle(const std::string& line) {
    // Strictly less, because the copy below also takes the terminating zero: a line of n
    // characters needs n + 1 bytes.
    EXPECT_LT(line.size(), sizeof engine_->input_line);
    std::memcpy(engine_->input_line, line.c_str(), line.size() + 1);
    // Only the handler's own output is captured, so an empty result means that the line printed
    // nothing. Many tests rely on that to show that a command was silent.
    testing::internal::CaptureStdout();
    HandleUciLine(engine_);
    return testing::internal::GetCapturedStdout();
  }

  std::string Fen() const { return FenOf(&engine_->pos); }

  // The FEN after playing the given coordinate moves from fen with the library itself.
  static std::string FenAfter(const char* fen, const std::vector<const char*>& moves) {
    // The expected position is built on a separate board, so the engine's own position stays as
    // the handler left it and can be compared afterwards. A null fen stands for the start
    // position.
    Position* pos = ScratchPosition();
    int version = 0;
    if (fen == nullptr) {
      SetStartPosition(pos);
    } else {
      EXPECT_EQ(ParseFen(pos, fen, &version), 1) << fen;
    }
    for (const char* text : moves) {
      // Each text is read against the position reached so far, so the moves must be given in
      // playing order and be legal there.
      const Move m = TextToMove(text, pos);
      EXPECT_NE(m, NO_MOVE) << text;
      SetMove(pos, m);
    }
    return FenOf(pos);
  }

  FrontEnd* engine_ = nullptr;
};

TEST_F(UciHandler, GoFillsSearchLimits) {
  // search_starts is checked against stopped being 0, and pondering against the flag of the same
  // name. Lines such as "wtime 100" fill limits without starting a search, which is why the two
  // are kept apart from the limits.
  struct Case {
    const char* line;
    SearchLimits limits;
    bool search_starts;
    bool pondering;
  };
  // Starts from limits that are all zero, so a case names only the fields it expects to be set and
  // demands zero in the rest.
  auto L = [](auto fill) {
    SearchLimits l{};
    fill(l);
    return l;
  };
  // Values are bounded field by field. Depth is cut to 64 from above, so 100 gives 64, but -3
  // stays. A node count below zero becomes 0, meaning no limit is recorded. Clock values saturate
  // at 32 bits: 99999999999 gives 2147483647. When a word comes twice the later one counts, so
  // "wtime 500 wtime abc" ends at 0. The search still counts as timed, since the field was named.
  const Case cases[] = {
      {"go wtime 60000 btime 60000 winc 1000 binc 1000 movestogo 20",
       L([](SearchLimits& l) { l.timed = 1, l.wtime = l.btime = 60000, l.winc = l.binc = 1000, l.movestogo = 20; }),
       true, false},
      {"go depth 100", L([](SearchLimits& l) { l.depth = 64; }), true, false},
      {"go depth -3", L([](SearchLimits& l) { l.depth = -3; }), true, false},
      {"go nodes 50000", L([](SearchLimits& l) { l.nodes = 50000; }), true, false},
      {"go nodes 0", L([](SearchLimits&) {}), true, false},
      {"go nodes -5", L([](SearchLimits&) {}), true, false},
      {"go wtime 99999999999 btime -99999999999",
       L([](SearchLimits& l) { l.timed = 1, l.wtime = INT32_MAX, l.btime = INT32_MIN; }), true, false},
      {"go wtime 123456789012345678901234567890", L([](SearchLimits& l) { l.timed = 1, l.wtime = INT32_MAX; }), true,
       false},
      {"go wtime 0 btime -20 winc -5", L([](SearchLimits& l) { l.timed = 1, l.btime = -20, l.winc = -5; }), true,
       false},
      {"go wtime abc btime 5", L([](SearchLimits& l) { l.timed = 1, l.btime = 5; }), true, false},
      // Numbers are read as the standard conversion reads them: the leading digits count,
      // whatever follows is ignored, and a word without digits is 0.
      {"go wtime 12x btime +7", L([](SearchLimits& l) { l.timed = 1, l.wtime = 12, l.btime = 7; }), true, false},
      {"go movetime 300ms", L([](SearchLimits& l) { l.timed = 1, l.movetime = 300; }), true, false},
      {"go depth 5\r", L([](SearchLimits& l) { l.depth = 5; }), true, false},
      {"go wtime 60000\r btime 59000\r", L([](SearchLimits& l) { l.timed = 1, l.wtime = 60000, l.btime = 59000; }),
       true, false},
      {"go wtime 500 wtime abc", L([](SearchLimits& l) { l.timed = 1; }), true, false},
      {"go nodes 4096x", L([](SearchLimits& l) { l.nodes = 4096; }), true, false},
      {"go mate -2x", L([](SearchLimits& l) { l.mate = -2; }), true, false},
      {"go depth 9999999999x", L([](SearchLimits& l) { l.depth = 64; }), true, false},
      {"go infinite mate 2", L([](SearchLimits& l) { l.infinite = 1, l.mate = 2; }), true, false},
      {"go movetime 200", L([](SearchLimits& l) { l.timed = 1, l.movetime = 200; }), true, false},
      {"go ponder wtime 1000", L([](SearchLimits& l) { l.timed = 1, l.wtime = 1000; }), true, true},
      {"go movestogo -1", L([](SearchLimits& l) { l.timed = 1, l.movestogo = -1; }), true, false},
      {"go   depth    7  ", L([](SearchLimits& l) { l.depth = 7; }), true, false},
      {"depth 5 go", L([](SearchLimits& l) { l.depth = 5; }), true, false},
      // Any clock field or move time makes the search timed, whatever its value.
      {"go wtime 0 btime 0", L([](SearchLimits& l) { l.timed = 1; }), true, false},
      {"go wtime 0 btime 0 movestogo 1", L([](SearchLimits& l) { l.timed = 1, l.movestogo = 1; }), true, false},
      {"go winc 0", L([](SearchLimits& l) { l.timed = 1; }), true, false},
      {"go movetime 0", L([](SearchLimits& l) { l.timed = 1; }), true, false},
      {"go movetime -5", L([](SearchLimits& l) { l.timed = 1, l.movetime = -5; }), true, false},
      {"go wtime", L([](SearchLimits&) {}), true, false},  // a missing number ends the line; go stands
      {"wtime 100", L([](SearchLimits& l) { l.timed = 1, l.wtime = 100; }), false, false},
      {"go\tdepth 7", L([](SearchLimits&) {}), false, false},  // a tab is no separator
      {"Go depth 7", L([](SearchLimits&) {}), false, false},   // keywords are case-sensitive
      {"", L([](SearchLimits&) {}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Limits and flags from the line before would otherwise remain: after "go depth 7" the depth
    // would still be 7 for a line that names none. The cases that start no search also need
    // stopped to be set again.
    ResetSearchState(engine_);
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_TRUE(LimitsEqual(engine_->limits, c.limits)) << Describe(engine_->limits);
    EXPECT_EQ(engine_->stopped == 0, c.search_starts);
    EXPECT_EQ(engine_->pondering != 0, c.pondering);
  }
}

TEST_F(UciHandler, SimpleCommands) {
  EXPECT_EQ(Handle("isready"), "readyok\n");
  EXPECT_EQ(Handle("isready isready"), "readyok\n");  // the line is done after isready
  EXPECT_EQ(Handle("register later"), "");
  EXPECT_EQ(Handle("register name someone code 1234"), "");
  EXPECT_EQ(Handle("printboard"), "");
  // With no search pending, go and stop work on the stopped flag directly. During a search, stop
  // raises a signal instead, as a later test checks.
  Handle("go");
  EXPECT_EQ(engine_->stopped, 0);
  EXPECT_EQ(Handle("stop"), "");
  EXPECT_EQ(engine_->stopped, 1);
  const std::string announcement = Handle("uci");
  // rfind with position 0 tests for a prefix, because it can match only at the very start.
  EXPECT_EQ(announcement.rfind("id name Zarn 0.9.2.2 XQ\n", 0), 0u);
  // "uciok\n" has six characters, so a distance of 6 from the end means that it is the last line.
  EXPECT_EQ(announcement.size() - announcement.rfind("uciok\n"), 6u);
  // The count covers the whole announcement, so adding or removing an option changes it and this
  // number must follow.
  EXPECT_EQ(std::count(announcement.begin(), announcement.end(), '\n'), 23);
}

TEST_F(UciHandler, Debug) {
  // Only the beginning of the word counts: "onward" turns the mode on just as "on" does. "o", "On"
  // and a missing word turn it off; they do not keep the old mode.
  const struct {
    const char* line;
    int mode;
  } cases[] = {{"debug on", 1}, {"debug off", 0}, {"debug", 0}, {"debug onward", 1}, {"debug o", 0}, {"debug On", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The mode is first set to the opposite of what is expected, so a line that did nothing would
    // fail.
    engine_->debug_mode = 1 - c.mode;
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_EQ(engine_->debug_mode, c.mode);
  }
  EXPECT_EQ(Handle("debug on isready"), "readyok\n");  // the scan goes on after the word
}

// The engine switch: true and false select, anything else keeps; a change clears the
// caches, which hold the other engine's results; a running search is never switched.
TEST_F(UciHandler, ReferenceModeSelectsTheEngine) {
  // The order matters, as the engine is not reset between the cases: "maybe" has to keep the 1 set
  // before it, and the last line, without a value, has to keep the 0.
  const struct {
    const char* line;
    int reference;
  } cases[] = {
      {"setoption name Reference_Mode value true", 1},
      {"setoption name Reference_Mode value maybe", 1},
      {"setoption name Reference_Mode value false", 0},
      {"setoption name Reference_Mode", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_EQ(engine_->reference_engine, c.reference);
  }
  if (engine_->eval_cache.entries != nullptr) {
    // A nonzero mark in the first entry makes the clearing visible. The mode is 0 at this point,
    // so "true" is a real change, and it leaves the 1 that the next check expects to survive a
    // "false".
    engine_->eval_cache.entries[0].check = 0x1234;
    Handle("setoption name Reference_Mode value true");
    EXPECT_EQ(engine_->eval_cache.entries[0].check, 0u);
  }
  // Stands for a running search. It must be taken back afterwards, or the cases that follow would
  // be ignored too.
  engine_->search_pending = 1;
  Handle("setoption name Reference_Mode value false");
  EXPECT_EQ(engine_->reference_engine, 1);
  engine_->search_pending = 0;
  // A limited strength plays the engine its levels were calibrated on, the reference.
  const struct {
    const char* line;
    int reference;
  } limited[] = {
      {"setoption name Reference_Mode value false", 0},
      {"setoption name UCI_LimitStrength value true", 1},
      {"setoption name Reference_Mode value false", 1},
      {"setoption name UCI_LimitStrength value false", 0},
  };
  for (const auto& c : limited) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_EQ(engine_->reference_engine, c.reference);
  }
}

// The brace lists in the cases depend on the order of these members: {32, 3, 1, 3, 0, 1} is hash
// 32, evaluation cache 3, pawn cache 1, three lines, FEN version 0 and info depth 1.
struct Options {
  int hash, eval_cache, pawn_cache, multi_pv, fen_version, info_depth;
  // The defaulted comparison covers each member, so a new one is compared without further work
  // here, though the brace lists need its value.
  bool operator==(const Options&) const = default;
};

TEST_F(UciHandler, SetOptionChangesOnlyWhatItNames) {
  // The values ResetEngine is expected to set. A case that expects them says that the line left
  // these six settings alone; other options, such as the move overhead, are not seen here.
  const Options defaults{32, 3, 1, 1, 0, 1};
  const bool tables = TablesReady();
  // The names must be readable before the cases that set them mean anything. Cases whose needs are
  // not met are passed over, while the others still run.
  const bool fen_versions = ParseFenVersion("Standard") == 0 && ParseFenVersion("X-FEN") == 1;
  struct Case {
    const char* line;
    Options expected;
    bool needs_tables;
    bool needs_fen_versions;
  };
  // For Hash and MultiPV a word without digits reads as 0, which is out of range, so the old value
  // stays. Info_Depth has no such bound here: "abc" gives 0 and -2 is taken as it is. MultiPV
  // accepts 10 and rejects 0 and 11. The FEN version starts from 0 in each case, so the 3 expected
  // for "Foo" is not a leftover: an unknown name selects the same version as "Arena".
  const Case cases[] = {
      // Rejected values change nothing.
      {"setoption name Hash value 0", defaults, false, false},
      {"setoption name Hash value abc", defaults, false, false},
      {"setoption name Hash value 8193", defaults, false, false},
      {"setoption name Hash value -1", defaults, false, false},

      {"setoption name Hash value 99999999999", defaults, false, false},
      {"setoption name Hash value", defaults, false, false},
      {"setoption name Hash", defaults, false, false},
      // Names without regard to case.
      {"setoption name hash value 64", {64, 3, 1, 1, 0, 1}, true, false},
      {"setoption name MULTIPV value 3", {32, 3, 1, 3, 0, 1}, false, false},
      {"setoption name move overhead value 3", defaults, false, false},
      {"setoption name Hashx value 64", defaults, false, false},
      {"setoption name Eval_Cache_MB value 0", defaults, false, false},
      {"setoption name Pawn_Info_Cache_MB value 9000", defaults, false, false},
      {"setoption name MultiPV value 11", defaults, false, false},
      {"setoption name MultiPV value 0", defaults, false, false},
      {"setoption name MultiPV value x3", defaults, false, false},
      {"setoption name Ponder value false", defaults, false, false},
      {"setoption name UCI_ShowCurrLine value true", defaults, false, false},
      {"setoption name UCI_Chess960 value false", defaults, false, false},
      {"setoption name UCI_Chess960 value maybe", defaults, false, false},
      {"setoption name Unknown value 5", defaults, false, false},
      {"setoption name", defaults, false, false},
      {"setoption", defaults, false, false},
      // Accepted values.
      {"setoption name Hash value 1", {1, 3, 1, 1, 0, 1}, true, false},
      {"setoption name Hash value 8", {8, 3, 1, 1, 0, 1}, true, false},
      {"setoption name Eval_Cache_MB value 2", {32, 2, 1, 1, 0, 1}, true, false},
      {"setoption name Pawn_Info_Cache_MB value 4", {32, 3, 4, 1, 0, 1}, true, false},
      {"setoption name MultiPV value 10", {32, 3, 1, 10, 0, 1}, false, false},
      {"setoption name MultiPV value 3", {32, 3, 1, 3, 0, 1}, false, false},
      {"setoption name Info_Depth value 5", {32, 3, 1, 1, 0, 5}, false, false},
      {"setoption name Info_Depth value abc", {32, 3, 1, 1, 0, 0}, false, false},  // no digits read as 0
      {"setoption name Hash value 64MB", {64, 3, 1, 1, 0, 1}, true, false},        // leading digits
      {"setoption name Hash value 16\r", {16, 3, 1, 1, 0, 1}, true, false},
      {"setoption name MultiPV value 4\r", {32, 3, 1, 4, 0, 1}, false, false},
      {"setoption name Info_Depth value -2", {32, 3, 1, 1, 0, -2}, false, false},
      {"setoption name UCI_Chess960 value true", {32, 3, 1, 1, 2, 1}, false, false},
      {"setoption name FEN_Version value Standard", {32, 3, 1, 1, 0, 1}, false, true},
      {"setoption name FEN_Version value X-FEN", {32, 3, 1, 1, 1, 1}, false, true},
      {"setoption name FEN_Version value Chess960", {32, 3, 1, 1, 2, 1}, false, true},
      {"setoption name FEN_Version value Arena", {32, 3, 1, 1, 3, 1}, false, true},
      {"setoption name FEN_Version value Foo", {32, 3, 1, 1, 3, 1}, false, true},
  };
  for (const Case& c : cases) {
    if ((c.needs_tables && !tables) || (c.needs_fen_versions && !fen_versions)) continue;
    SCOPED_TRACE(c.line);
    // Each case starts from the defaults with tables of the default size; otherwise the 64 MB of
    // one case would be taken for the result of the next.
    ResetEngine(engine_, PROTOCOL_UCI);
    AllocateTables(engine_);
    EXPECT_EQ(Handle(c.line), "");
    // The sizes are read from the tables themselves. The order has to match the members of
    // Options, since all six are integers and a swap would still compile.
    const Options got{engine_->ttable.size_mb, engine_->eval_cache.size_mb, engine_->pawn_cache.size_mb,
                      engine_->multi_pv,       engine_->fen_version,         engine_->info_depth};
    EXPECT_EQ(got, c.expected);
  }
}

// The options of the GUI conventions: Move Overhead (two words), UCI_LimitStrength, UCI_Elo.
TEST_F(UciHandler, OverheadAndStrengthOptions) {
  struct Case {
    const char* line;
    int32_t overhead;
    int limit;
    int32_t elo;
  };
  // The values are taken from the limits in the strength header, so the test follows when the
  // range changes: one value inside it, one just below and one just above.
  const int32_t mid = (STRENGTH_ELO_MIN + STRENGTH_ELO_MAX) / 2;
  // The cases keep only the pointers from c_str(), so these strings must live as long as the array
  // does.
  const std::string mid_line = "setoption name UCI_Elo value " + std::to_string(mid);
  const std::string below_line = "setoption name UCI_Elo value " + std::to_string(STRENGTH_ELO_MIN - 1);
  const std::string above_line = "setoption name UCI_Elo value " + std::to_string(STRENGTH_ELO_MAX + 1);
  // The accepted overhead runs from 0 to 5000; 5001 and -1 leave the default of 10. The check box
  // takes only the word "true": a "1" does not turn the limit on. An Elo outside the range is
  // rejected, not moved to the nearest bound.
  const Case cases[] = {
      {"setoption name Move Overhead value 0", 0, 0, STRENGTH_ELO_DEFAULT},
      {"setoption name Move Overhead value 5000", 5000, 0, STRENGTH_ELO_DEFAULT},
      {"setoption name Move Overhead value 5001", 10, 0, STRENGTH_ELO_DEFAULT},
      {"setoption name Move Overhead value -1", 10, 0, STRENGTH_ELO_DEFAULT},
      {"setoption name Move Overhead", 10, 0, STRENGTH_ELO_DEFAULT},
      {"setoption name Overhead value 100", 10, 0, STRENGTH_ELO_DEFAULT},
      {"setoption name UCI_LimitStrength value true", 10, 1, STRENGTH_ELO_DEFAULT},
      {"setoption name UCI_LimitStrength value 1", 10, 0, STRENGTH_ELO_DEFAULT},
      {mid_line.c_str(), 10, 0, mid},
      {below_line.c_str(), 10, 0, STRENGTH_ELO_DEFAULT},
      {above_line.c_str(), 10, 0, STRENGTH_ELO_DEFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // No tables are allocated again here, because none of these options changes a table size.
    ResetEngine(engine_, PROTOCOL_UCI);
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_EQ(engine_->move_overhead, c.overhead);
    EXPECT_EQ(engine_->strength.limit, c.limit);
    EXPECT_EQ(engine_->strength.elo, c.elo);
  }
  // The cases above all start with the limit off, so turning it off again needs its own sequence.
  Handle("setoption name UCI_LimitStrength value true");
  Handle("setoption name UCI_LimitStrength value false");
  EXPECT_EQ(engine_->strength.limit, 0);
}

// The switch shares fen_version with the FEN_Version option. Turning it off changes the value only
// when it is FEN_CHESS960 and then gives FEN_STANDARD, so an Arena setting survives. Turning it on
// replaces whatever was there, and the earlier choice is not remembered.
TEST_F(UciHandler, Chess960OptionTurnsOnlyItsOwnNotationOff) {
  EXPECT_EQ(Handle("setoption name UCI_Chess960 value true"), "");
  EXPECT_EQ(engine_->fen_version, FEN_CHESS960);
  EXPECT_EQ(Handle("setoption name UCI_Chess960 value false"), "");
  EXPECT_EQ(engine_->fen_version, FEN_STANDARD);
  engine_->fen_version = FEN_ARENA;
  EXPECT_EQ(Handle("setoption name UCI_Chess960 value false"), "");
  EXPECT_EQ(engine_->fen_version, FEN_ARENA);
  engine_->fen_version = FEN_XFEN;
  EXPECT_EQ(Handle("setoption name UCI_Chess960 value true"), "");
  EXPECT_EQ(engine_->fen_version, FEN_CHESS960);
  // Its words are consumed: nothing of "value true" reaches the keyword scan.
  EXPECT_EQ(Handle("setoption name UCI_Chess960 value true isready"), "readyok\n");
}

// Which words after the option name each option takes: the scan goes on after them, so a
// keyword that follows is handled, unless the option ends the line.
TEST_F(UciHandler, SetOptionConsumesItsOwnWordsOnly) {
  // The trailing isready is the probe: readyok appears only if the scan went on after the option
  // and reached that word. An empty output means that the line ended earlier.
  const struct {
    const char* line;
    const char* output;
  } cases[] = {
      {"setoption name Ponder isready", "readyok\n"},  // no value words taken
      {"setoption name Ponder value true isready", ""},  // "value" is no keyword: the line ends
      {"setoption name UCI_ShowCurrLine isready", ""},   // the line is done
      {"setoption name MultiPV value 2 isready", "readyok\n"},
      {"setoption name FEN_Version value X-FEN isready", "readyok\n"},
      {"setoption name Info_Depth value 3 isready", "readyok\n"},
      {"setoption name Clear_Hash isready", "readyok\n"},
      {"setoption name MultiPV value 11 isready", ""},   // rejected: the line is done
      {"setoption name Unknown isready", ""},
      {"setoption name Move Overhead value 20 isready", "readyok\n"},
      {"setoption name Move isready", ""},  // "Move" alone names no option
      {"setoption name UCI_LimitStrength value true isready", "readyok\n"},
  };
  // The settings pile up from case to case, which does no harm because only the printed text is
  // compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Handle(c.line), c.output);
  }
}

TEST_F(UciHandler, ClearHashAndNewGameEmptyTheTable) {
  REQUIRE_FEATURE(TablesReady());
  REQUIRE_FEATURE(MoveGenReady());
  // The move text is read against a board, so the engine needs a position in which e2e4 can be
  // played.
  SetStartPosition(&engine_->pos);
  const std::string header = "# Transposition table:\n";
  for (const char* line : {"setoption name Clear_Hash", "ucinewgame"}) {
    SCOPED_TRACE(line);
    // Stored anew in each round, since the command of the round before has emptied the table. The
    // first printhash then proves that there was something to clear.
    TTableStore(engine_, 1, 3, BOUND_EXACT, 17, TextToMove("e2e4", &engine_->pos));
    const std::string full = Handle("printhash");
    EXPECT_EQ(full.rfind(header, 0), 0u);
    EXPECT_NE(full.find("e2e4"), std::string::npos) << full;
    EXPECT_EQ(Handle(line), "");
    // An empty table prints its header and nothing else, so the whole output is compared.
    EXPECT_EQ(Handle("printhash"), header);
    // Emptying must keep the allocation: the size stays at the default 32 MB.
    EXPECT_EQ(engine_->ttable.size_mb, 32);
  }
}

TEST_F(UciHandler, PositionStartposAndFenWithMoves) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  // fen and moves describe the expected result in the form FenAfter takes. They can differ from
  // the line itself, as when "e1h1" is expected to end like the castling move "e1g1".
  struct Case {
    const char* line;
    const char* fen;
    std::vector<const char*> moves;
  };
  const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  // Missing clock fields take the values 0 and 1. After "w - - 7" the halfmove clock is 7 and the
  // move number 1, and the word "moves" ends the fields wherever it comes.
  const Case cases[] = {
      {"position startpos", nullptr, {}},
      {"position startpos moves e2e4 e7e5", nullptr, {"e2e4", "e7e5"}},
      {"position startpos moves", nullptr, {}},
      {"position   startpos   moves  g1f3   d7d5 ", nullptr, {"g1f3", "d7d5"}},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       kiwipete, {"e1g1", "e8c8"}},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", kiwipete, {}},
      // Clock fields may be missing; the moves are never read as clocks.
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - moves e2e4", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e4"}},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 7 moves e2e4 e8d7", "4k3/8/8/8/8/8/4P3/4K3 w - - 7 1",
       {"e2e4", "e8d7"}},
      // Castling written as king takes rook, and the promotion letter.
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1 e8a8", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {"e1g1", "e8c8"}},
      {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n", "8/P6k/8/8/8/8/8/K7 w - - 0 1", {"a7a8n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Puts the FEN version back to its default, as the position commands can change it.
    ResetEngine(engine_, PROTOCOL_UCI);
    int version = 0;
    ParseFen(&engine_->pos, "8/8/8/3k4/8/8/8/4K3 w - - 0 1", &version);  // something else first
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_EQ(Fen(), FenAfter(c.fen, c.moves));
  }
}

TEST_F(UciHandler, MovesStopAtTheFirstWordThatIsNoLegalMove) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  struct Case {
    const char* line;
    const char* fen;
    // The moves that must remain played: the legal ones before the first bad word.
    std::vector<const char*> played;
  };
  // The bishop on e2 stands between its king on e1 and the rook on e8, so it may not leave the
  // e-file until the king has stepped aside.
  const char* pinned = "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1";
  // The scan stops at a bad word; it does not skip it. After "e2e4 e7e5 xyz" the move d2d4 would
  // be legal, yet it is not played. Castling depends on the history as well: once the king has
  // gone to e2 and back to e1, "e1g1" is refused although the king stands on its first square
  // again.
  const Case cases[] = {
      {"position startpos moves e2e4 e7e5 e1e3 d7d5", nullptr, {"e2e4", "e7e5"}},  // reads, but no king move
      {"position startpos moves e2e4 e7e5 xyz d2d4", nullptr, {"e2e4", "e7e5"}},
      {"position startpos moves e2e4 e2e4", nullptr, {"e2e4"}},  // no piece of the side on e2
      {"position startpos moves e2e5", nullptr, {}},
      {"position startpos moves e2e4 E7E5", nullptr, {"e2e4"}},
      {"position startpos moves e1g1", nullptr, {}},              // castling through pieces
      {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1g1", nullptr, {"e2e4", "e7e5", "e1e2", "e8e7", "e2e1", "e7e8"}},
      {"position fen 4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 g8h8", pinned, {}},  // pinned bishop
      {"position fen 4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1 moves e1d1 g8h8 e2d3", pinned, {"e1d1", "g8h8", "e2d3"}},
      {"position fen 4r1k1/8/8/8/8/8/8/3K4 w - - 0 1 moves d1e1", "4r1k1/8/8/8/8/8/8/3K4 w - - 0 1", {}},  // into check
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8g8 g1h1 g8h8 h1g1",
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1"}},  // e8g8 would pass f8, which the rook on f1 attacks
  };
  // No reset is needed between the cases, because each line sets up its own position before it
  // plays any move.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Handle(c.line), "");
    EXPECT_EQ(Fen(), FenAfter(c.fen, c.played));
  }
}

TEST_F(UciHandler, RejectedFenKeepsThePositionAndSkipsItsMoves) {
  REQUIRE_FEATURE(FenReady());
  const std::string long_word(300, 'p');
  // A FEN needs four to six fields: the first line has three, and others have seven, nine or none.
  // The rest have enough fields but fail on their content or their length.
  const std::vector<std::string> lines = {
      "position fen 4k3/8/8/8/8/8/8/4K3 w moves e1e2",                 // three fields
      "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra moves e1e2",   // seven fields
      "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 x y z",              // nine fields
      "position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1 moves e1d1",        // two white kings
      "position fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1",                   // pawn on the first rank
      "position fen 4k3/8/8/8/8/8/8/4K2R w HAha - 0 1 " + long_word,   // too long to join
      "position fen " + long_word + " w - - 0 1",
      "position fen",
      "position fen moves e7e5",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // Every round starts from a known position with unusual clocks, 3 and 9, so a board that was
    // cleared or set to the start position would show in the comparison.
    Handle("position fen 4k3/8/8/8/8/8/4P3/4K3 b - - 3 9");
    const std::string before = Fen();
    EXPECT_EQ(Handle(line), "");
    EXPECT_EQ(Fen(), before);
    // One rejected line carries the castling field "HAha", which in an accepted FEN would select
    // the Chess960 notation. A rejected FEN must not change the notation either.
    EXPECT_EQ(engine_->fen_version, FEN_STANDARD);
  }
}

TEST_F(UciHandler, FenWithRookFileLettersSelectsChess960Notation) {
  REQUIRE_FEATURE(FenReady());
  // The castling field "HFhf" names the files of the rooks, here f and h on both sides, in place
  // of the usual KQkq letters. That alone switches the version, without any option being set.
  EXPECT_EQ(Handle("position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"), "");
  EXPECT_EQ(engine_->fen_version, FEN_CHESS960);
}

// The history keeps MAX_PLY entries free for the search whatever the game's length.
TEST_F(UciHandler, MovesLeaveRoomForTheSearch) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  // Only the kings move, and after four half moves they are back where they began, so the same
  // group can be repeated as often as needed. The repetition does not end the game here.
  std::string line = "position fen 7k/8/8/8/8/8/8/K7 w - - 0 1 moves";
  // Four half moves a round and ten rounds to spare give at least HISTORY_SIZE + 37 moves,
  // whatever the remainder of the division. The limit is therefore reached well before the line
  // ends.
  for (int i = 0; i < HISTORY_SIZE / 4 + 10; ++i) line += " a1a2 h8h7 a2a1 h7h8";
  // The line has to fit into the input buffer. If HISTORY_SIZE grows, INPUT_LINE_SIZE may have to
  // grow with it.
  ASSERT_LT(line.size(), static_cast<size_t>(INPUT_LINE_SIZE));
  EXPECT_EQ(Handle(line), "");
  // Playing stops at the limit and the remaining moves are dropped without a message.
  EXPECT_EQ(engine_->pos.halfmove_count, HISTORY_SIZE - MAX_PLY);
  EXPECT_EQ(HistoryRoom(&engine_->pos), MAX_PLY);
}

TEST_F(UciHandler, SearchMovesKeepsEachLegalMoveOnce) {
  REQUIRE_FEATURE(MoveGenReady());
  Handle("position startpos");
  // Only two words survive: "zz" is no move, the second e2e4 is a repeat, e1e2 is blocked by
  // White's own pawn, e2e5 is no pawn move and e7e5 belongs to the other side.
  EXPECT_EQ(Handle("go depth 3 searchmoves e2e4 zz e2e4 e1e2 e2e5 g1f3 e7e5"), "");
  // A flag, not a count: it is 1 although two moves are kept.
  EXPECT_EQ(engine_->limits.searchmoves, 1);
  EXPECT_EQ(engine_->limits.depth, 3);
  EXPECT_EQ(engine_->stopped, 0);
  // The moves are written straight into the list of the root ply, at the start of the shared
  // entries, so the list must look just as move generation would leave it. The cursor and the
  // picked count show that no move has been taken from it yet.
  const MoveList& root = engine_->state.plies[0].list;
  EXPECT_EQ(root.begin, engine_->state.entries);
  // An assertion that ends the test, because both entries are read below.
  ASSERT_EQ(root.end - root.begin, 2);
  EXPECT_EQ(root.count, 2);
  EXPECT_EQ(root.sort_limit, 2);
  EXPECT_EQ(root.cursor, root.begin);
  EXPECT_EQ(root.picked, 0);
  EXPECT_EQ(MoveText(root.begin[0].move, &engine_->pos), "e2e4");
  EXPECT_EQ(MoveText(root.begin[1].move, &engine_->pos), "g1f3");
  // Ordering keys as a generated root list has them: the sentinel first, then zeros.
  EXPECT_EQ(root.begin[0].score, NO_SCORE);
  EXPECT_EQ(root.begin[1].score, 0);
  // A list read for one position is no list for another.
  Handle("position startpos moves e2e4");
  EXPECT_EQ(engine_->limits.searchmoves, 0);
  ResetSearchState(engine_);
  // A list that names no legal move restricts nothing (the search would find no move).
  Handle("go searchmoves a1a1 xx");
  // The flag has to stay 0 here, since a set flag with an empty list would leave the search
  // without a root move.
  EXPECT_EQ(engine_->limits.searchmoves, 0);
}

TEST_F(UciHandler, DebugCommands) {
  REQUIRE_FEATURE(MoveGenReady());
  REQUIRE_FEATURE(FenReady());
  // A lone king on a1 has just three squares. In the next position it can only take the
  // unprotected queen on b2, and in the stalemate nothing is left, so the two frame lines follow
  // each other directly.
  Handle("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(Handle("legalmoves"), "# ------------\n# a1b1\n# a1a2\n# a1b2\n# ------------\n");
  Handle("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
  EXPECT_EQ(Handle("legalmoves"), "# ------------\n# a1b2\n# ------------\n");
  Handle("position fen k7/8/8/8/8/8/2q5/K7 w - - 0 1");  // stalemate
  EXPECT_EQ(Handle("legalmoves"), "# ------------\n# ------------\n");
  // Castling is listed in standard notation whatever FEN_Version says.
  Handle("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  // Set after the position command, so that nothing in that line can change it before the moves
  // are listed.
  engine_->fen_version = FEN_ARENA;
  const std::string moves = Handle("legalmoves");
  // The line breaks on both sides make this match a whole line of the listing.
  EXPECT_NE(moves.find("\n# e1g1\n"), std::string::npos) << moves;
  EXPECT_EQ(moves.find("O-O"), std::string::npos) << moves;

  std::string expected;
  for (const std::string& l : BoardLines(&engine_->pos)) expected += l + "\n";
  EXPECT_EQ(Handle("printposition"), expected);
  EXPECT_EQ(Handle("printposition isready"), expected);  // the rest of the line is ignored
}

// While a search runs, only stop, ponderhit, isready, debug and quit act.
TEST_F(UciHandler, DuringASearchOnlyTheSearchCommandsAct) {
  REQUIRE_FEATURE(MoveGenReady());
  Handle("position startpos moves e2e4");
  const std::string fen = Fen();
  // Words that work without "go" or "position" in front are listed as well, such as "wtime 5" or
  // "moves e7e5". The latter is a legal reply to e2e4, so it would show in the FEN if it were
  // played. "isready\r" is not taken for isready.
  const std::vector<std::string> ignored = {
      "position startpos",        "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "startpos",
      "moves e7e5",               "ucinewgame",                                 "setoption name MultiPV value 4",
      "setoption name Clear_Hash", "go depth 3",                                "go searchmoves e7e5",
      "searchmoves e7e5",         "wtime 5",                                    "depth 9",
      "infinite",                 "ponder",                                     "printposition",
      "legalmoves",               "printhash",                                  "isready\r",
  };
  // No search is running: these fields only make the handler believe it. The limits and the
  // iteration get values that none of the ignored lines would produce, so any write to them is
  // seen.
  engine_->search_pending = 1;
  engine_->stopped = 0;
  engine_->limits.wtime = 60000;
  engine_->limits.depth = 12;
  engine_->state.iteration = 5;
  // A copy taken once before the loop, so a change made by one line would also fail the lines
  // after it.
  const SearchLimits limits = engine_->limits;
  for (const std::string& line : ignored) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Handle(line), "");
    EXPECT_EQ(Fen(), fen);
    EXPECT_TRUE(LimitsEqual(engine_->limits, limits)) << Describe(engine_->limits);
    EXPECT_EQ(engine_->multi_pv, 1);
    EXPECT_EQ(engine_->pondering, 0);
    EXPECT_EQ(engine_->stopped, 0);
    EXPECT_EQ(engine_->state.iteration, 5);
  }
  // isready, stop and ponderhit become the search's signals: the search answers and stops.
  EXPECT_EQ(Handle("isready"), "");
  // Exactly one request, which also shows that "isready\r" in the list above raised none.
  EXPECT_EQ(engine_->search_signals.ready_requests.load(), 1);
  EXPECT_EQ(Handle("debug on"), "");
  EXPECT_EQ(engine_->debug_mode, 1);
  EXPECT_FALSE(engine_->search_signals.stop.load());
  EXPECT_EQ(Handle("stop"), "");
  EXPECT_TRUE(engine_->search_signals.stop.load());
  // stop does more than raise the signal: it also sets await_search, while search_pending stays
  // set until the driver returns.
  EXPECT_EQ(engine_->await_search, 1);
  // Still searching (the driver has not returned yet): debug commands do nothing, and say so
  // under debug.
  EXPECT_EQ(Handle("printposition"), "info string printposition ignored: a search is running\n");
  EXPECT_EQ(Handle("debug off"), "");
  EXPECT_EQ(Handle("printposition"), "");
  // Once the search has answered, isready is the front end's again.
  engine_->answer.given = 1;
  EXPECT_EQ(Handle("isready"), "readyok\n");
  // The flags were set by hand, so they are taken back by hand, and the raised stop and ready
  // signals are cleared with them.
  engine_->search_pending = engine_->await_search = engine_->answer.given = 0;
  ClearSignals(&engine_->search_signals);
}

// The front end records the moment of the ponderhit; the search, which takes it up at its next
// check point or while it waits, counts the budget from then.
TEST_F(UciHandler, PonderHitGivesTheFullBudgetFromNow) {
  engine_->search_pending = 1;
  engine_->stopped = 0;
  engine_->pondering = 1;
  engine_->limits.budget = 333;
  // The budget counts from start_time, which lies 4000 ms back. To leave the full 333 ms from the
  // ponderhit on, it must grow to 333 + 4000 = 4333.
  engine_->limits.start_time = ClockMs() - 4000;
  EXPECT_EQ(Handle("ponderhit"), "");
  // The test takes the part of the search here. The hit has already been recorded, so the wait
  // ends at once and applies it.
  WaitForStopOrPonderHit(engine_);
  EXPECT_EQ(engine_->pondering, 0);
  EXPECT_GE(engine_->limits.budget, 4333);
  // The clock goes on between setting start_time and the ponderhit, so the result may be a little
  // above 4333; a second is allowed for slow machines.
  EXPECT_LT(engine_->limits.budget, 4333 + 1000);
  // A ponderhit for a search that is no ponder search changes nothing.
  const int32_t budget = engine_->limits.budget;
  // pondering is 0 by now, so the second hit must not add the elapsed time again, and the wait has
  // to return without a ponder search to wait for.
  Handle("ponderhit");
  WaitForStopOrPonderHit(engine_);
  EXPECT_EQ(engine_->limits.budget, budget);
  engine_->search_pending = 0;
}

}  // namespace
