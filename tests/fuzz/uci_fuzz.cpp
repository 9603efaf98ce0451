// UCI line handler: any sequence of lines never crashes, hangs or leaves a position that fails
// its checks. The input's lines become standard input (served from memory, fake_stdin.h) and
// are read the way the real loop reads them (ReadInputLine, HandleUciLine, then the search
// when a go asked for one), so lines after a go arrive during the search through PollInput, as
// a GUI's would.
//
// Three things differ from the real program, so that one run stays short and in-process:
// - every search is bounded (depth 3 at most, 2000 nodes at most) on top of its own limits;
// - "quit" is never sent (it would end the fuzzer; the binary tests cover it), and end of
//   input never arrives; instead "stop" lines are appended, one more than the lines that can
//   start a search, so infinite and ponder searches, which wait for one, always get it;
// - table sizes above 16 MB in setoption are brought down to 1..16 MB.
// A line that starts with byte 0x01 stands for a long line: its second byte picks a length
// (65535, 65536, 65537 or 70000 characters) and its remainder, repeated, fills it. Only the
// first such line of an input is expanded.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/position.h"
#include "fake_stdin.h"
#include "fuzz_support.h"
#include "protocol/engine.h"
#include "protocol/input.h"
#include "protocol/uci.h"
#include "search/think.h"
#include "search/ttable.h"
#include "support/position_audit.h"

namespace {

Engine* engine = nullptr;

void SetUpProcess() {
  InitFuzzTablesOnce();
  // Reports and diagrams are not looked at; keep them off the terminal, in a buffer.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd < 0 || dup2(null_fd, 1) < 0) FuzzFail("set-up", "cannot send standard output to /dev/null");
  close(null_fd);
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  engine = CreateEngine();
}

bool IsNumber(const std::string& word) {
  size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  return true;
}

// The changes named above, word by word (words are split at blanks as the handler splits them).
std::string Tame(const std::string& line) {
  const bool sizes = line.find("setoption") != std::string::npos &&
                     (line.find("Hash") != std::string::npos || line.find("_MB") != std::string::npos);
  std::string out;
  size_t at = 0;
  while (at <= line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);
    if (word == "quit") word = "quiT";
    if (sizes && !word.empty() && word.size() < 6 && IsNumber(word)) {
      const long v = std::strtol(word.c_str(), nullptr, 10);
      if (v > 16 && v <= 8192) word = std::to_string(v % 16 + 1);
    }
    out += word;
    if (end < line.size()) out += ' ';
    at = end + 1;
  }
  return out;
}

std::string Expand(const std::string& line, bool* expanded) {
  if (line.empty() || line[0] != '\x01' || *expanded) return line;
  *expanded = true;
  static constexpr size_t lengths[] = {65535, 65536, 65537, 70000};
  const size_t length = lengths[line.size() > 1 ? static_cast<unsigned char>(line[1]) % 4 : 3];
  const std::string unit = line.size() > 2 ? line.substr(2) : std::string("e2e4 ");
  std::string out;
  while (out.size() < length) out += unit;
  out.resize(length);
  return out;
}

// Checks that hold whenever the engine is idle.
void CheckIdle(const char* when) {
  FuzzRequire(AuditPosition(&engine->pos), std::string("position ") + when);
  if (HistoryRoom(&engine->pos) < MAX_PLY) FuzzFail(when, "fewer than MAX_PLY history entries left free");
  if (engine->searching) FuzzFail(when, "searching flag left set");
  if (engine->multi_pv < 1 || engine->multi_pv > PV_LINES) FuzzFail(when, "MultiPV out of range");
  if (engine->fen_version < 0 || engine->fen_version > 3) FuzzFail(when, "FEN_Version out of range");
  if (engine->limits.depth > MAX_PLY) FuzzFail(when, "depth above MAX_PLY");
  const TTable& t = engine->ttable;
  if (t.size_mb < 1 || t.size_mb > 8192) FuzzFail(when, "Hash size out of range");
}

// The loop's search step (RunSearch of the UCI loop), with the bounds described above.
void RunBoundedSearch(PositionSnapshot* before) {
  SearchLimits& limits = engine->limits;
  if (limits.depth == 0 || limits.depth > 3) limits.depth = 3;
  if (limits.nodes == 0 || limits.nodes > 2000) limits.nodes = 2000;
  before->Take(&engine->pos);
  engine->searching = 1;
  if (Think(engine) == 0) {
    std::printf("info string Error: No legal moves\n");
    if (limits.infinite || engine->pondering) {
      engine->searching = 1;
      WaitForStopOrPonderHit(engine);
    }
    std::printf("bestmove (none)\n");
  }
  ResetSearchState(engine);
  FuzzRequire(before->Compare(&engine->pos), "the search changed the position");
}

// Every input starts from a freshly reset engine with 1 MB tables. Tables of that size are
// kept from the input before and only cleared: allocating them anew each time would cost more
// than most inputs.
void FreshEngine() {
  const bool keep = engine->ttable.buckets != nullptr && engine->ttable.size_mb == 1 &&
                    engine->eval_cache.entries != nullptr && engine->eval_cache.size_mb == 1 &&
                    engine->pawn_cache.entries != nullptr && engine->pawn_cache.size_mb == 1;
  if (!keep) {
    ResetEngine(engine, PROTOCOL_UCI);
    engine->ttable.size_mb = engine->eval_cache.size_mb = engine->pawn_cache.size_mb = 1;
    AllocateTables(engine);
    return;
  }
  const TTable ttable = engine->ttable;
  const EvalCache eval_cache = engine->eval_cache;
  const PawnCache pawn_cache = engine->pawn_cache;
  engine->ttable = TTable{};
  engine->eval_cache = EvalCache{};
  engine->pawn_cache = PawnCache{};
  ResetEngine(engine, PROTOCOL_UCI);
  engine->ttable = ttable;
  engine->eval_cache = eval_cache;
  engine->pawn_cache = pawn_cache;
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<PositionSnapshot> before;
  if (engine == nullptr) {
    SetUpProcess();
    before.reset(new PositionSnapshot);
  }
  FreshEngine();

  std::string fed;
  int searches = 0;
  bool expanded = false;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string line = Tame(Expand(input.substr(at, end - at), &expanded));
    at = end + 1;
    if (line.find("go") != std::string::npos) ++searches;
    fed += line;
    fed += '\n';
  }
  for (int i = 0; i <= searches; ++i) fed += "stop\n";
  FakeStdinSet(fed);

  while (InputWaiting()) {
    if (!ReadInputLine(engine->input_line, sizeof engine->input_line)) FuzzFail("harness", "end of input");
    HandleUciLine(engine);
    CheckIdle("after an idle line");
    if (!engine->stopped) {
      RunBoundedSearch(before.get());
      CheckIdle("after a search");
    }
  }
  return 0;
}
