// perft: counts the leaf nodes of the legal move tree, the move generator's main check.
//
//   perft DEPTH [FEN]            node count, time and nodes per second
//   perft --divide DEPTH [FEN]   the count below each root move as well
//   perft --suite FILE           checks every "FEN ;D1 n ;D2 n ..." line of FILE
//   --make-all                   makes and unmakes every leaf move too (default: the last
//                                ply is counted from the generated list)
//   --max-depth N                with --suite: skips the counts deeper than N
//
// Chess960 positions use Shredder-FEN castling letters (HAha); their castling moves are
// printed king-takes-rook.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "movegen/perft.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Highest depth accepted on the command line and in suite files. The move buffer in main is sized
// from it, so the two have to grow together.
constexpr int MAX_DEPTH = 32;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A run too short for the clock to register prints 0 nodes per second instead of dividing by zero.
void PrintRate(uint64_t nodes, double seconds) {
  std::printf("Nodes: %" PRIu64 "\n", nodes);
  std::printf("Time: %.3f s\n", seconds);
  std::printf("NPS: %.0f\n", seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
}

// With divide, the root moves are played here one by one and each subtree is counted separately;
// the total is their sum. Depth 0 has no root moves to list, so it takes the plain count even when
// divide is set.
int RunOne(Position* pos, MoveEntry* area, int depth, int fen_version, bool divide, bool make_all) {
  const auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  if (divide && depth >= 1) {
    MoveList list;
    InitMoveList(&list, area, pos);
    GenerateLegalMoves(&list);
    for (MoveEntry* e = list.begin; e != list.end; ++e) {
      char text[8];
      // The text is made before SetMove, while pos is still the position the move is played from.
      MoveToText(text, e->move, pos, fen_version);
      SetMove(pos, e->move);
      // The root list still occupies area up to list.end, so the deeper plies get the space from
      // there on; passing area again would overwrite the moves this loop is walking.
      const uint64_t nodes = Perft(pos, list.end, depth - 1, make_all);
      UnsetMove(pos);
      std::printf("%s: %" PRIu64 "\n", text, nodes);
      total += nodes;
    }
    std::printf("\n");
  } else {
    total = Perft(pos, area, depth, make_all);
  }
  PrintRate(total, Seconds(start));
  return 0;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A number word in [lo, hi]; anything else is rejected.
bool ParseNumber(const std::string& word, uint64_t lo, uint64_t hi, uint64_t* value) {
  // The largest 19-digit number, 9999999999999999999, still fits in 64 bits, so the sum below
  // cannot wrap.
  if (word.empty() || word.size() > 19) return false;
  uint64_t v = 0;
  for (char ch : word) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  // A number out of range leaves *value untouched, as does a malformed word.
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Returns 2 when the file cannot be opened, 1 when at least one line failed and 0 otherwise. A bad
// line is reported and counted, and the run goes on with the next.
int RunSuite(Position* pos, MoveEntry* area, const char* path, int max_depth, bool make_all) {
  FILE* file = std::fopen(path, "r");
  if (!file) {
    std::fprintf(stderr, "perft: cannot read %s\n", path);
    return 2;
  }
  int passed = 0;
  int failed = 0;
  int line_number = 0;
  const auto suite_start = std::chrono::steady_clock::now();
  uint64_t suite_nodes = 0;
  std::string line;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, file)) {
    line += buffer;
    // A line longer than the buffer arrives in pieces, which are joined until the newline turns
    // up.
    if (!line.empty() && line.back() != '\n' && !std::feof(file)) continue;
    // Blank and comment lines count too, so the reported numbers match the file's own.
    ++line_number;
    const std::string text = Trim(line);
    // Cleared before the skip below, or a comment line would be glued to the front of the next
    // one.
    line.clear();
    if (text.empty() || text[0] == '#') continue;

    std::vector<std::string> fields;
    size_t at = 0;
    // "FEN ;D1 20 ;D2 400" becomes "FEN", "D1 20" and "D2 400". A trailing semicolon adds an empty
    // field, which the count reader rejects.
    while (true) {
      const size_t semi = text.find(';', at);
      fields.push_back(Trim(text.substr(at, semi == std::string::npos ? std::string::npos : semi - at)));
      if (semi == std::string::npos) break;
      at = semi + 1;
    }
    const std::string& fen = fields[0];
    int fen_version = FEN_STANDARD;
    bool ok = ParseFen(pos, fen.c_str(), &fen_version) == 1;
    if (!ok) std::printf("line %d: FEN rejected: %s\n", line_number, fen.c_str());
    int checked = 0;
    // Stops at the first failure, so a wrong count at depth 2 spares the longer run at depth 3.
    // Each depth starts from the position parsed above, which relies on Perft restoring it.
    for (size_t i = 1; ok && i < fields.size(); ++i) {
      const std::string& f = fields[i];
      // For "D3 8902" the space is at 2, giving the depth "3" and the count "8902".
      const size_t space = f.find_first_of(" \t");
      uint64_t depth = 0;
      uint64_t expected = 0;
      if (f.empty() || f[0] != 'D' || space == std::string::npos ||
          !ParseNumber(f.substr(1, space - 1), 1, MAX_DEPTH, &depth) ||
          !ParseNumber(Trim(f.substr(space)), 0, UINT64_MAX / 10, &expected)) {
        std::printf("line %d: cannot read \"%s\"\n", line_number, f.c_str());
        ok = false;
        break;
      }
      // Skipping is no failure: a line whose counts are all too deep still passes.
      if (static_cast<int>(depth) > max_depth) continue;
      const uint64_t nodes = Perft(pos, area, static_cast<int>(depth), make_all);
      suite_nodes += nodes;
      ++checked;
      if (nodes != expected) {
        std::printf("line %d: depth %d: expected %" PRIu64 ", counted %" PRIu64 ": %s\n", line_number,
                    static_cast<int>(depth), expected, nodes, fen.c_str());
        ok = false;
      }
    }
    if (ok && checked == 0 && fields.size() < 2) {
      std::printf("line %d: no counts: %s\n", line_number, fen.c_str());
      ok = false;
    }
    ok ? ++passed : ++failed;
  }
  std::fclose(file);
  const double seconds = Seconds(suite_start);
  std::printf("%" PRIu64 " nodes in %.3f s\n", suite_nodes, seconds);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

// Returns the exit status for bad usage, so that callers can return its result directly.
int Usage() {
  std::fprintf(stderr,
               "usage: perft [--divide] [--make-all] DEPTH [FEN]\n"
               "       perft --suite FILE [--max-depth N] [--make-all]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false;
  bool make_all = false;
  const char* suite = nullptr;
  int max_depth = MAX_DEPTH;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    uint64_t n = 0;
    if (arg == "--divide") {
      divide = true;
    } else if (arg == "--make-all") {
      make_all = true;
    } else if (arg == "--suite" && i + 1 < argc) {
      suite = argv[++i];
    } else if (arg == "--max-depth" && i + 1 < argc && ParseNumber(argv[i + 1], 0, MAX_DEPTH, &n)) {
      max_depth = static_cast<int>(n);
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      // Only a double dash marks an unknown option, since the lone "-" fields of an unquoted FEN
      // must reach rest. An option with its value missing or out of range also ends here.
      return Usage();
    } else {
      rest.push_back(arg);
    }
  }

  // The fixed seed comes before the key setup, so that the Zobrist keys are the same on every run.
  RandomSeedFixed(0x5045524654ull);
  InitAttackTables();
  InitZobristKeys();
  const std::unique_ptr<Position> pos(new Position{});
  // One buffer shared by the move lists of all plies, with room for MAX_MOVES entries in each of
  // 34 lists. It is never resized, so pointers into it stay valid.
  std::vector<MoveEntry> area(static_cast<size_t>(MAX_DEPTH + 2) * MAX_MOVES);

  if (suite) {
    if (!rest.empty()) return Usage();
    return RunSuite(pos.get(), area.data(), suite, max_depth, make_all);
  }

  uint64_t depth = 0;
  // Depth 0 is allowed here, while a suite line must start from 1.
  if (rest.empty() || !ParseNumber(rest[0], 0, MAX_DEPTH, &depth)) return Usage();
  std::string fen;
  // The remaining words are joined with single spaces, so the FEN works with or without quotes.
  for (size_t i = 1; i < rest.size(); ++i) fen += (i > 1 ? " " : "") + rest[i];
  if (fen.empty()) fen = START_FEN;
  int fen_version = FEN_STANDARD;
  // fen_version, filled in here, later tells MoveToText how to write the moves.
  if (ParseFen(pos.get(), fen.c_str(), &fen_version) != 1) {
    std::fprintf(stderr, "perft: FEN rejected: %s\n", fen.c_str());
    return 2;
  }
  return RunOne(pos.get(), area.data(), static_cast<int>(depth), fen_version, divide, make_all);
}
