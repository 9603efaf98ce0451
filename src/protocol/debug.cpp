/*
 * Prints the time allocation and search counters from the engine record and answers three
 * debugging words, all on standard output. The two printers only read the record. The command
 * handler matches the word first, then refuses it while a search is pending, because listing legal
 * moves borrows the entry area in the search state.
 */
#include "protocol/debug.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/display.h"
#include "board/notation.h"
#include "movegen/movelist.h"
#include "protocol/frontend.h"
#include "search/engine.h"
#include "search/ttable.h"

namespace {

// A zero base gives 0.0 instead of a division by zero, so statistics can be printed before
// anything was counted; 25 of 200 gives 12.5.
double Percent(int64_t count, int64_t base) {
  return base != 0 ? static_cast<double>(count) * 100.0 / static_cast<double>(base) : 0.0;
}

// The game as the GUI sees it where the front end keeps one (XBoard), else the engine's.
Position* ShownPosition(FrontEnd* engine) {
  return engine->game_position != nullptr ? engine->game_position : &engine->pos;
}

}  // namespace

void PrintTimeAllocation(const Engine& engine, const char* prefix) {
  const SearchLimits& limits = engine.limits;
  std::printf("%s Time allocation:\n", prefix);
  std::printf("%s Budget: %d Reserve: %d (%d moves to go)\n", prefix, limits.budget, limits.reserve, limits.movestogo);
  std::printf("%s White : %d / %d\n", prefix, limits.wtime, limits.winc);
  std::printf("%s Black : %d / %d\n", prefix, limits.btime, limits.binc);
  std::printf("%s Move overhead: %d\n", prefix, engine.move_overhead);
}

void PrintStatistics(const Engine& engine, const char* prefix) {
  const SearchStats& s = engine.state.stats;
  const int64_t n = s.nodes;
  // These shares are of all nodes searched.
  std::printf("%s Transposition Table: [Hits %" PRId64 " (%.2f%%) | Moves %" PRId64 " (%.2f%%) | IID calls: %" PRId64
              " (%.2f%%)]\n",
              prefix, s.tt_hits, Percent(s.tt_hits, n), s.tt_moves, Percent(s.tt_moves, n), s.iid_calls,
              Percent(s.iid_calls, n));
  // Cache hits are measured against the calls of the same evaluation, not against nodes.
  std::printf("%s Evaluation:          [Calls %" PRId64 " | Cache hits %" PRId64 " (%.2f%%)]\n", prefix, s.eval_calls,
              s.eval_cache_hits, Percent(s.eval_cache_hits, s.eval_calls));
  std::printf("%s Pawn evaluation:     [Calls %" PRId64 " | Cache hits %" PRId64 " (%.2f%%)]\n", prefix,
              s.pawn_eval_calls, s.pawn_cache_hits, Percent(s.pawn_cache_hits, s.pawn_eval_calls));
  std::printf("%s Null move:           [Tries %" PRId64 " | Cutoffs %" PRId64 " (%.2f%%)]\n", prefix, s.null_tries,
              s.null_cutoffs, Percent(s.null_cutoffs, s.null_tries));
  std::printf("%s Reductions:          [LMR %" PRId64 " (%.2f%%) | Futility %" PRId64 " (%.2f%%) | Razoring %" PRId64
              " (%.2f%%)]\n",
              prefix, s.lmr_reductions, Percent(s.lmr_reductions, n), s.futility_prunes, Percent(s.futility_prunes, n),
              s.razor_prunes, Percent(s.razor_prunes, n));
  // Each rate has its own base: PV fail highs against pv_zw_searches, LMR fail highs against the
  // reductions made.
  std::printf("%s Fail High:           [PV %" PRId64 " (%.2f%%) | LMR %" PRId64 " (%.2f%%)]\n", prefix, s.pv_fail_highs,
              Percent(s.pv_fail_highs, s.pv_zw_searches), s.lmr_fail_highs,
              Percent(s.lmr_fail_highs, s.lmr_reductions));
  std::printf("%s Quiescence Nodes:    [%" PRId64 " (%.2f%%)]\n", prefix, s.qnodes, Percent(s.qnodes, n));
}

int HandleDebugCommand(FrontEnd* engine, const char* word, const char* prefix) {
  const bool printposition = std::strcmp(word, "printposition") == 0;
  const bool legalmoves = std::strcmp(word, "legalmoves") == 0;
  const bool printhash = std::strcmp(word, "printhash") == 0;
  if (!printposition && !legalmoves && !printhash) return 0;
  // Either sign of a running search is enough to refuse. The answer is still 1, since the word was
  // recognised and the caller should not take it for an unknown one.
  if (engine->search_pending || !engine->stopped) {
    if (engine->debug_mode) std::printf("%s %s ignored: a search is running\n", prefix, word);
    return 1;
  }
  if (printposition) {
    PrintBoard(stdout, ShownPosition(engine));
  } else if (legalmoves) {
    Position* pos = ShownPosition(engine);
    MoveList list;
    // The list writes into the search's own entries, which is allowed only because the test above
    // has ruled out a running search.
    InitMoveList(&list, engine->state.entries, pos);
    GenerateLegalMoves(&list);
    std::printf("# ------------\n# ");
    // Every pass ends by printing the "# " that opens the next line, so the closing dashes need
    // none of their own; with no legal moves they follow the first one directly.
    for (const MoveEntry* e = list.begin; e != list.end; ++e) {
      PrintMove(stdout, e->move, pos, FEN_STANDARD);
      std::printf("\n# ");
    }
    std::printf("------------\n");
  } else {
    TTableDump(engine);
  }
  return 1;
}
