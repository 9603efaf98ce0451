#include "protocol/reports.h"

#include <cinttypes>
#include <cstdio>

#include "board/notation.h"
#include "movegen/movelist.h"
#include "protocol/debug.h"
#include "protocol/frontend.h"
#include "protocol/output.h"
#include "search/engine.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

// Elapsed time 0 (a search stopped in its first millisecond) is counted as 1 ms.
double NodesPerSecond(int64_t nodes, int32_t elapsed) {
  // The product is formed in double, so a large node count cannot overflow: 5000 nodes in 20 ms
  // give 250000.
  return static_cast<double>(nodes) * 1000.0 / (elapsed > 0 ? elapsed : 1);
}

// " tbhits N", only while tables are in use: without them the lines have no such field.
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

void PrintScoreLine(Engine* engine, const PvLine* line, int k) {
  const int64_t nodes = SearchedNodes(engine);
  int limit = MAX_PLY;
  // A root the tables rank shows their score (a win not yet a mate: 28000 .. 29800 cp).
  const int32_t score = ShownScore(engine, line);
  if (!IsMateScore(score)) {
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
  void ReportTimeAllocation(Engine& engine) override;
  void AnswerReady(Engine& engine, int count) override;
};

// The reports run on the search thread: each holds the output lock while it prints, and
// prints nothing once the front end is quitting.
bool Silenced(const Engine& engine) { return static_cast<const FrontEnd&>(engine).answer.silenced != 0; }

}  // namespace

SearchHost* UciHost() {
  static UciSearchHost host;
  return &host;
}

void UciSearchHost::ReportTimeAllocation(Engine& engine) {
  OutputLock lock;
  if (!Silenced(engine)) PrintTimeAllocation(engine, "info string");
}

void UciSearchHost::AnswerReady(Engine& engine, int count) {
  OutputLock lock;
  if (Silenced(engine)) return;
  for (int i = 0; i < count; ++i) std::printf("readyok\n");
}

void UciSearchHost::ReportCurrMove(Engine& e, Move move, int ordinal) {
  Engine* engine = &e;
  if (engine->state.iteration < engine->info_depth) return;
  OutputLock lock;
  if (Silenced(e)) return;
  std::printf("info currmovenumber %d currmove ", ordinal);
  PrintMove(stdout, move, &engine->pos, engine->fen_version);
  std::printf("\n");
}

void UciSearchHost::ReportProgress(Engine& e) {
  Engine* engine = &e;
  if (engine->state.iteration < engine->info_depth) return;
  OutputLock lock;
  if (Silenced(e)) return;
  PrintProgressLine(engine);
}

void UciSearchHost::ReportIteration(Engine& e) {
  Engine* engine = &e;
  OutputLock lock;
  if (Silenced(e)) return;
  PrintProgressLine(engine);
  const int lines = engine->multi_pv < PV_LINES ? engine->multi_pv : PV_LINES;
  for (int k = 0; k < lines; ++k) {
    const PvLine* line = &engine->pv_lines[k];
    if (line->depth == 0) continue;  // not filled by this search: fewer root moves than MultiPV
    PrintScoreLine(engine, line, k);
  }
}

void UciSearchHost::ReportStatistics(Engine& engine) {
  OutputLock lock;
  if (!Silenced(engine)) PrintStatistics(engine, "info string");
}

namespace {

// Whether reply is a legal move once best has been played: a GUI ponders on the move it is
// given, and a stale or clipped line must not hand it one it would refuse.
bool LegalReply(Engine* engine, Move best, Move reply) {
  // Tested before SetMove, so a null best move is never played on the board.
  if (best == NULL_MOVE || reply == NULL_MOVE) return false;
  Position* pos = &engine->pos;
  SetMove(pos, best);
  MoveList list;
  // The search is over, so the entry area of the deepest ply is free.
  InitMoveList(&list, engine->state.entries + (MAX_PLY - 1) * MAX_MOVES, pos);
  GenerateLegalMoves(&list);
  bool found = false;
  for (const MoveEntry* e = list.begin; e != list.end && !found; ++e) found = e->move == reply;
  // Undoes the SetMove above; a return added between the two would leave the engine's position one
  // move ahead.
  UnsetMove(pos);
  return found;
}

}  // namespace

void UciSearchHost::ReportBestMove(Engine& e, Move best, Move ponder) {
  Engine* engine = &e;
  OutputLock lock;
  // Set before the line goes out: a GUI that has read it may send its next command at once.
  static_cast<FrontEnd*>(engine)->answer.given = 1;
  if (Silenced(e)) return;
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
