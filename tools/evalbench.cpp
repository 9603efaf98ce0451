// Evaluations per second over a fixed set of positions:
//   build/tools/evalbench [seconds per measurement, default 1]
// The set is built without move generation: a list of varied seed positions, their
// colour-flipped twins, and variants with one to four pieces taken off (drawn from a
// fixed generator), each kept only when the FEN reader accepts it. The reference engine's
// designed evaluation, with the full window so that the lazy exit never shortens it, in
// three figures:
//   cold       evaluation and pawn caches cleared before every pass over the set
//   pawn-warm  evaluation cache cleared, pawn cache kept (new positions, known pawns)
//   warm       both caches kept (every evaluation a cache hit)
// and the default engine's network evaluation, which keeps no cache: every position of the
// set is new to its accumulators, so each evaluation adds up every piece from scratch (the
// dearest case; in a search most positions are one move's update away from their parent), but
// for the set's bare-king endings, which the network is not asked.
// The network's speed is given as a share of the designed evaluation's cold one. The two take
// turns over several rounds and each figure is its best round, so that a load on the machine
// which comes and goes spoils neither more. The time of copying each position into the engine
// is measured alone and taken off. The tool is linked as the engine programs are, without the
// test builds' comparison of every accumulator with sums from scratch.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/designed.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "search/engine.h"

namespace {

const char* const seed_fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R b KQ - 3 6",
    "r2qr1k1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 2 11",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 0 13",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 13",
    "r2q1rk1/1b1nbppp/pp1ppn2/8/2PNP3/1PN1B3/P3BPPP/R2Q1RK1 w - - 0 11",
    "3r2k1/p4ppp/1p6/2q5/8/1P3Q2/P4PPP/3R2K1 b - - 0 1",
    "2r3k1/pp3ppp/8/3p4/3P4/8/PP3PPP/2R3K1 w - - 0 1",
    "r4rk1/pp3ppp/2p5/3p4/3P4/2P5/PP3PPP/R4RK1 w - - 0 18",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 99 50",
    "8/pp3kpp/8/3N4/8/8/PP1n1KPP/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/3k4/8/2PP4/8/8/5K2/8 w - - 0 1",
    "4r1k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "6k1/8/4p3/3pP3/3P4/4K3/8/8 w - - 0 1",
    "8/8/1k6/8/8/2K5/6B1/5N2 w - - 0 1",
    "8/8/8/3k4/8/8/8/4K2R w K - 0 1",
    "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "4k3/8/2n5/8/8/8/3R4/4K3 w - - 0 1",
    "r1q1r1k1/1p3pbp/p1np2p1/2p1p3/2P1P1n1/P1NP1N1P/1P2BPP1/R1BQR1K1 w - - 0 14",
    "1r4k1/p4ppp/2Q5/3pq3/8/P6P/1P3PP1/2R3K1 w - - 0 26",
    "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1",
};

constexpr int MAX_REMOVALS = 4;
constexpr int VARIANTS_PER_SEED = 12;

// Board as 64 characters, a1 first; '.' for empty.
bool ReadBoard(const std::string& fen, std::string* board, std::string* fields) {
  const size_t space = fen.find(' ');
  if (space == std::string::npos) return false;
  *fields = fen.substr(space + 1);
  board->assign(64, '.');
  int rank = 7, file = 0;
  for (size_t i = 0; i < space; ++i) {
    const char ch = fen[i];
    if (ch == '/') {
      --rank;
      file = 0;
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
    } else {
      if (rank < 0 || file > 7) return false;
      (*board)[rank * 8 + file++] = ch;
    }
  }
  return true;
}

std::string WriteBoard(const std::string& board) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char ch = board[rank * 8 + file];
      if (ch == '.') {
        ++empty;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += ch;
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  return text;
}

std::string Flipped(const std::string& board) {
  std::string out(64, '.');
  for (int s = 0; s < 64; ++s) {
    const char ch = board[s];
    out[s ^ 56] = ch == '.' ? ch : static_cast<char>(ch ^ 0x20);  // ASCII case swap
  }
  return out;
}

// Snapshot of everything Evaluate reads: the Position up to its history.
constexpr size_t SNAPSHOT_BYTES = offsetof(Position, history);
struct Snapshot {
  unsigned char bytes[SNAPSHOT_BYTES];
};

bool AddPosition(Engine* engine, const std::string& fen, std::vector<Snapshot>* set) {
  int fen_version = 0;
  if (!ParseFen(&engine->pos, fen.c_str(), &fen_version)) return false;
  Snapshot snap;
  std::memcpy(snap.bytes, &engine->pos, SNAPSHOT_BYTES);
  set->push_back(snap);
  return true;
}

std::vector<Snapshot> BuildSet(Engine* engine) {
  std::vector<Snapshot> set;
  std::mt19937_64 rng(20240611);
  for (const char* seed : seed_fens) {
    std::string board, fields;
    if (!ReadBoard(seed, &board, &fields)) continue;
    const std::string side = fields.substr(0, 1);
    const std::string other = side == "w" ? "b" : "w";
    AddPosition(engine, seed, &set);
    AddPosition(engine, WriteBoard(Flipped(board)) + " " + other + " - - 0 1", &set);
    for (int v = 0; v < VARIANTS_PER_SEED; ++v) {
      std::string b = Flipped(board);
      if (v % 2 == 0) b = board;
      const int removals = 1 + static_cast<int>(rng() % MAX_REMOVALS);
      for (int r = 0; r < removals; ++r) {
        int candidates[64];
        int n = 0;
        for (int s = 0; s < 64; ++s)
          if (b[s] != '.' && b[s] != 'k' && b[s] != 'K') candidates[n++] = s;
        if (n == 0) break;
        b[candidates[rng() % n]] = '.';
      }
      AddPosition(engine, WriteBoard(b) + ((rng() & 1) ? " w" : " b") + " - - 0 1", &set);
    }
  }
  return set;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

enum Mode { COLD, PAWN_WARM, WARM, NETWORK, COPY_ONLY };

int32_t EvaluateIn(Engine* engine, Mode mode) {
  return mode == NETWORK ? Evaluate(engine) : EvaluateDesigned(engine, -MATE, MATE);
}

struct Result {
  double seconds;
  int64_t evaluations;
  int64_t checksum;
};

Result Measure(Engine* engine, const std::vector<Snapshot>& set, Mode mode, double min_seconds) {
  using Clock = std::chrono::steady_clock;
  Result result{0.0, 0, 0};
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
  if (mode == WARM || mode == PAWN_WARM)
    for (const Snapshot& snap : set) {
      std::memcpy(&engine->pos, snap.bytes, SNAPSHOT_BYTES);
      EvaluateIn(engine, mode);
    }
  while (result.seconds < min_seconds) {
    if (mode == COLD || mode == PAWN_WARM) EvalCacheClear(&engine->eval_cache);
    if (mode == COLD) PawnCacheClear(&engine->pawn_cache);
    const Clock::time_point start = Clock::now();
    int64_t sum = 0;
    for (const Snapshot& snap : set) {
      std::memcpy(&engine->pos, snap.bytes, SNAPSHOT_BYTES);
      sum += mode == COPY_ONLY ? engine->pos.material[WHITE] : EvaluateIn(engine, mode);
    }
    result.seconds += Seconds(Clock::now() - start);
    result.evaluations += static_cast<int64_t>(set.size());
    result.checksum = sum;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  double min_seconds = 1.0;
  if (argc > 1) min_seconds = std::atof(argv[1]);
  if (!(min_seconds > 0.0) || min_seconds > 3600.0) min_seconds = 1.0;

  RandomSeedFixed(0x5A524E00C0FFEEull);
  InitAttackTables();
  InitZobristKeys();
  Engine* engine = CreateEngine();
  ResetEngine(engine);
  AllocateTables(engine);
  if (engine->eval_cache.entries == nullptr || engine->pawn_cache.entries == nullptr) {
    std::fprintf(stderr, "evalbench: could not allocate the caches\n");
    return 1;
  }
  const std::vector<Snapshot> set = BuildSet(engine);

  const Result copy = Measure(engine, set, COPY_ONLY, min_seconds);
  const double copy_per_position = copy.seconds / static_cast<double>(copy.evaluations);
  std::printf("positions %zu (eval cache %d MB, pawn cache %d MB)\n", set.size(), engine->eval_cache.size_mb,
              engine->pawn_cache.size_mb);
  const struct {
    Mode mode;
    const char* name;
  } modes[] = {{COLD, "cold"}, {PAWN_WARM, "pawn-warm"}, {WARM, "warm"}, {NETWORK, "scratch"}};
  constexpr int MODES = sizeof modes / sizeof modes[0];
  constexpr int ROUNDS = 5;
  double rates[MODES] = {};
  int64_t checksums[MODES] = {};
  for (int round = 0; round < ROUNDS; ++round)
    for (int i = 0; i < MODES; ++i) {
      SelectEngine(engine, modes[i].mode != NETWORK);
      const Result r = Measure(engine, set, modes[i].mode, min_seconds / ROUNDS);
      const double net = r.seconds - copy_per_position * static_cast<double>(r.evaluations);
      const double rate = r.evaluations / (net > 0.0 ? net : r.seconds);
      if (rate > rates[i]) rates[i] = rate;
      checksums[i] = r.checksum;
    }
  for (int i = 0; i < MODES; ++i) {
    if (i == 0) std::printf("designed evaluation (reference engine)\n");
    if (modes[i].mode == NETWORK) std::printf("network evaluation (default engine)\n");
    std::printf("  %-10s %12.0f evaluations/s  %7.1f ns each  (score sum %" PRId64 ")\n", modes[i].name, rates[i],
                1e9 / rates[i], checksums[i]);
  }
  std::printf("network/designed cold: %.2f\n", rates[MODES - 1] / rates[0]);
  FreeTables(engine);
  return 0;
}
