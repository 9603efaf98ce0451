#include "protocol/reports.h"

#include <cinttypes>
#include <cstdio>

#include "board/notation.h"
#include "movegen/movelist.h"
#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/uci.h"
#include "search/engine.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

// Elapsed time 0 (a search stopped in its first millisecond) is counted as 1 ms.
double NodesPerSecond(int64_t nodes, int32_t elapsed) {
  return static_cast<double>(nodes) * 1000.0 / (elapsed > 0 ? elapsed : 1);
}

double Percent(int64_t count, int64_t base) {
  return base != 0 ? static_cast<double>(count) * 100.0 / static_cast<double>(base) : 0.0;
}

// " tbhits N", only while tables are in use: without them the lines stay as they were.
void PrintTbHits(const Engine* engine) {
  if (ShowsTablebaseHits(engine)) std::printf(" tbhits %" PRId64, SearchedTbHits(engine));
}

void PrintProgressLine(const Engine* engine) {
  const int64_t nodes = SearchedNodes(engine);
  std::printf("info depth %d time %d nodes %" PRId64 " nps %.0f hashfull %.0f", engine->state.iteration,
              engine->limits.elapsed, nodes, NodesPerSecond(nodes, engine->limits.elapsed),
              SearchedTableFill(engine));
  PrintTbHits(engine);
  std::printf("\n");
}

constexpr int MATE_BOUND = 29935;

void PrintScoreLine(Engine* engine, const PvLine* line, int k) {
  const int64_t nodes = SearchedNodes(engine);
  int limit = MAX_PLY;
  // A root the tables rank shows their score (a win not yet a mate: 28000 .. 29800 cp).
  const int32_t score = ShownScore(engine, line);
  if (score >= -MATE_BOUND && score <= MATE_BOUND) {
    std::printf("info score cp %d depth %d nodes %" PRId64 " time %d", score, line->depth, nodes,
                engine->limits.elapsed);
  } else {
    const int plies = score > 0 ? MATE - score : MATE + score;
    const int n = score > 0 ? (plies + 1) / 2 : -(plies / 2);
    std::printf("info score mate %d depth %d nodes %" PRId64 " time %d", n, line->depth, nodes,
                engine->limits.elapsed);
    // A mate line holds as many moves as plies to the mate; never more than the row has.
    limit = plies < 0 ? 0 : plies > MAX_PLY ? MAX_PLY : plies;
  }
  PrintTbHits(engine);
  if (engine->multi_pv == 1) {
    std::printf(" pv ");
  } else {
    std::printf(" multipv %d pv ", k + 1);
  }
  for (int i = 0; i < limit && line->moves[i] != NULL_MOVE; ++i) {
    PrintMove(stdout, line->moves[i], &engine->pos, engine->fen_version);
    std::printf(" ");
  }
  std::printf("\n");
}

class UciSearchHost final : public SearchHost {
 public:
  void ReportCurrMove(Engine& engine, Move move, int ordinal) override;
  void ReportProgress(Engine& engine) override;
  void ReportIteration(Engine& engine) override;
  void ReportStatistics(Engine& engine) override;
  void ReportBestMove(Engine& engine, Move best, Move ponder) override;
  void ReportTimeAllocation(Engine& engine) override { PrintTimeAllocation(engine, "info string"); }
  void PollInput(Engine& engine) override;
  void WaitForCommand(Engine& engine) override;
};

}  // namespace

SearchHost* UciHost() {
  static UciSearchHost host;
  return &host;
}

void PrintTimeAllocation(const Engine& engine, const char* prefix) {
  const SearchLimits& limits = engine.limits;
  std::printf("%s Time allocation:\n", prefix);
  std::printf("%s Budget: %d Reserve: %d (%d moves to go)\n", prefix, limits.budget, limits.reserve, limits.movestogo);
  std::printf("%s White : %d / %d\n", prefix, limits.wtime, limits.winc);
  std::printf("%s Black : %d / %d\n", prefix, limits.btime, limits.binc);
  std::printf("%s Move overhead: %d\n", prefix, engine.move_overhead);
}

void UciSearchHost::PollInput(Engine& engine) {
  FrontEnd* front_end = static_cast<FrontEnd*>(&engine);
  if (!InputWaiting()) return;
  if (!ReadInputLine(front_end->input_line, sizeof front_end->input_line)) QuitEngine(front_end);
  HandleUciLine(front_end);
}

void UciSearchHost::WaitForCommand(Engine& engine) {
  FrontEnd* front_end = static_cast<FrontEnd*>(&engine);
  if (!ReadInputLine(front_end->input_line, sizeof front_end->input_line)) QuitEngine(front_end);
  HandleUciLine(front_end);
}

void UciSearchHost::ReportCurrMove(Engine& e, Move move, int ordinal) {
  Engine* engine = &e;
  if (engine->state.iteration < engine->info_depth) return;
  std::printf("info currmovenumber %d currmove ", ordinal);
  PrintMove(stdout, move, &engine->pos, engine->fen_version);
  std::printf("\n");
}

void UciSearchHost::ReportProgress(Engine& e) {
  Engine* engine = &e;
  if (engine->state.iteration < engine->info_depth) return;
  PrintProgressLine(engine);
}

void UciSearchHost::ReportIteration(Engine& e) {
  Engine* engine = &e;
  PrintProgressLine(engine);
  const int lines = engine->multi_pv < PV_LINES ? engine->multi_pv : PV_LINES;
  for (int k = 0; k < lines; ++k) {
    const PvLine* line = &engine->pv_lines[k];
    if (line->depth == 0) continue;  // not filled by this search: fewer root moves than MultiPV
    PrintScoreLine(engine, line, k);
  }
}

void UciSearchHost::ReportStatistics(Engine& e) {
  Engine* engine = &e;
  const SearchStats& s = engine->state.stats;
  const int64_t n = s.nodes;
  std::printf("info string Transposition Table: [Hits %" PRId64 " (%.2f%%) | Moves %" PRId64
              " (%.2f%%) | IID calls: %" PRId64 " (%.2f%%)]\n",
              s.tt_hits, Percent(s.tt_hits, n), s.tt_moves, Percent(s.tt_moves, n), s.iid_calls,
              Percent(s.iid_calls, n));
  std::printf("info string Evaluation:          [Calls %" PRId64 " | Cache hits %" PRId64 " (%.2f%%)]\n",
              s.eval_calls, s.eval_cache_hits, Percent(s.eval_cache_hits, s.eval_calls));
  std::printf("info string Pawn evaluation:     [Calls %" PRId64 " | Cache hits %" PRId64 " (%.2f%%)]\n",
              s.pawn_eval_calls, s.pawn_cache_hits, Percent(s.pawn_cache_hits, s.pawn_eval_calls));
  std::printf("info string Null move:           [Tries %" PRId64 " | Cutoffs %" PRId64 " (%.2f%%)]\n",
              s.null_tries, s.null_cutoffs, Percent(s.null_cutoffs, s.null_tries));
  std::printf("info string Reductions:          [LMR %" PRId64 " (%.2f%%) | Futility %" PRId64
              " (%.2f%%) | Razoring %" PRId64 " (%.2f%%)]\n",
              s.lmr_reductions, Percent(s.lmr_reductions, n), s.futility_prunes, Percent(s.futility_prunes, n),
              s.razor_prunes, Percent(s.razor_prunes, n));
  std::printf("info string Fail High:           [PV %" PRId64 " (%.2f%%) | LMR %" PRId64 " (%.2f%%)]\n",
              s.pv_fail_highs, Percent(s.pv_fail_highs, s.pv_zw_searches), s.lmr_fail_highs,
              Percent(s.lmr_fail_highs, s.lmr_reductions));
  std::printf("info string Quiescence Nodes:    [%" PRId64 " (%.2f%%)]\n", s.qnodes, Percent(s.qnodes, n));
}

namespace {

// Whether reply is a legal move once best has been played: a GUI ponders on the move it is
// given, and a stale or clipped line must not hand it one it would refuse.
bool LegalReply(Engine* engine, Move best, Move reply) {
  if (best == NULL_MOVE || reply == NULL_MOVE) return false;
  Position* pos = &engine->pos;
  SetMove(pos, best);
  MoveList list;
  // The search is over, so the entry area of the deepest ply is free.
  InitMoveList(&list, engine->state.entries + (MAX_PLY - 1) * MAX_MOVES, pos);
  GenerateLegalMoves(&list);
  bool found = false;
  for (const MoveEntry* e = list.begin; e != list.end && !found; ++e) found = e->move == reply;
  UnsetMove(pos);
  return found;
}

}  // namespace

void UciSearchHost::ReportBestMove(Engine& e, Move best, Move ponder) {
  Engine* engine = &e;
  std::printf("bestmove ");
  if (best == NULL_MOVE) {
    std::printf("0000");
  } else {
    PrintMove(stdout, best, &engine->pos, engine->fen_version);
  }
  if (LegalReply(engine, best, ponder)) {
    // The reply is written in the position after best, as a GUI reads it.
    SetMove(&engine->pos, best);
    std::printf(" ponder ");
    PrintMove(stdout, ponder, &engine->pos, engine->fen_version);
    UnsetMove(&engine->pos);
  }
  std::printf("\n");
}
