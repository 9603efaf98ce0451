/*
 * Turns the Syzygy options into one piece limit, tb.pieces, which gates both uses of the tables.
 * Inside the tree, a node that passes the gate gets a proven score and bound from its
 * win/draw/loss value. At the root, the move list is cut to the best-ranked moves before the
 * search starts, and their scores go into tb_root, where ShownScore later looks them up for the
 * reports.
 */
#include "search/syzygy.h"

#include <algorithm>

#include "search/engine.h"
#include "search/ttable.h"
#include "tablebase/probe.h"
#include "tablebase/rootmoves.h"
#include "tablebase/tables.h"

namespace {

// Has to run after either input changes: with a limit of 7 and tables up to 5 pieces the result is
// 5, with a limit of 4 it is 4.
void UpdateProbedPieces(Engine* engine) {
  engine->tb.pieces = std::min(engine->tb.probe_limit, TablebaseLargest());
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

void ResetTablebaseSettings(Engine* engine) {
  engine->tb.probe_depth = SYZYGY_PROBE_DEPTH_DEFAULT;
  engine->tb.probe_limit = SYZYGY_PROBE_LIMIT_DEFAULT;
  engine->tb.rule50 = 1;
  // Set to zero rather than recomputed, so tables the process already holds stay unused until a
  // path or a probe limit is applied.
  engine->tb.pieces = 0;
  engine->tb_root.count = 0;
}

bool ApplySyzygyPath(Engine* engine, const std::string& path, std::string* report) {
  if (engine->searching) {
    *report = "ignored: a search is running";
    return false;
  }
  const std::string folders = Trimmed(path);
  const TablebaseInfo info = TablebaseInit(folders);
  UpdateProbedPieces(engine);
  if (info.tables > 0) {
    *report = std::to_string(info.tables) + " tables found (" + std::to_string(info.wdl_files) +
              " WDL and " + std::to_string(info.dtz_files) + " DTZ files), largest " +
              std::to_string(info.largest) + " pieces";
  } else if (folders.empty() || folders == "<empty>") {
    *report = "no tables in use";
  } else {
    *report = "no tables found in " + folders;
  }
  for (const std::string& message : info.messages) *report += "\n" + message;
  return true;
}

void ApplySyzygyProbeDepth(Engine* engine, int depth) {
  engine->tb.probe_depth = std::clamp(depth, 1, SYZYGY_PROBE_DEPTH_MAX);
}

void ApplySyzygyProbeLimit(Engine* engine, int pieces) {
  engine->tb.probe_limit = std::clamp(pieces, 0, SYZYGY_PROBE_LIMIT_MAX);
  UpdateProbedPieces(engine);
}

void ApplySyzygy50MoveRule(Engine* engine, bool on) { engine->tb.rule50 = on ? 1 : 0; }

bool ProbeTablebaseNode(Engine* engine, int ply, int depth, int32_t* value, int* bound) {
  Position* pos = &engine->pos;
  const TablebaseSettings& tb = engine->tb;
  // The tables count the fifty-move rule from a fresh clock, so only a position just reached
  // by a capture or a pawn move reads right; and they hold no castling rights.
  if (pos->hm_clock != 0 || pos->castling_info != 0) return false;
  const int pieces = CountSquares(pos->occupied);
  // The depth condition holds only at the full piece count. With pieces 5 and probe_depth 4, a
  // five-piece node at depth 3 is skipped, while a four-piece node is probed at any depth.
  if (pieces > tb.pieces || (pieces == tb.pieces && depth < tb.probe_depth)) return false;
  int wdl = 0;
  if (!ProbeWdl(pos, &wdl)) return false;
  ++engine->state.stats.tb_hits;
  // With the rule, a cursed win and a blessed loss are draws; without it, a win and a loss.
  const int drawn = tb.rule50 ? WDL_CURSED_WIN : WDL_DRAW;
  // Negating drawn for the loss test relies on a scale symmetric around the draw. Subtracting ply
  // makes a nearer win score higher: one at ply 3 beats one at ply 5.
  if (wdl > drawn) {
    *value = TB_WIN_SCORE - ply;
    *bound = BOUND_LOWER;
  } else if (wdl < -drawn) {
    *value = ply - TB_WIN_SCORE;
    *bound = BOUND_UPPER;
  } else {
    *value = 0;
    *bound = BOUND_EXACT;
  }
  return true;
}

void RankTablebaseRoot(Engine* engine) {
  TablebaseRoot* root = &engine->tb_root;
  // Cleared before any early return, so that ShownScore can't pick up scores from an earlier root.
  root->count = 0;
  Position* pos = &engine->pos;
  if (engine->reference_engine || engine->tb.pieces == 0 || pos->castling_info != 0 ||
      CountSquares(pos->occupied) > engine->tb.pieces)
    return;
  TbRootMove ranked[MAX_MOVES];
  const TbRootResult result = RankRootMoves(pos, engine->tb.rule50 != 0, ranked, MAX_MOVES);
  if (result.count == 0) return;
  engine->state.stats.tb_hits += result.count;

  // The best rank among the moves the search may play (searchmoves may have left out the
  // tables' best), then only the moves of that rank, in their order.
  MoveList* list = &engine->state.plies[0].list;
  const auto rank_of = [&](Move m) -> const TbRootMove* {
    for (int i = 0; i < result.count; ++i)
      if (ranked[i].move == m) return &ranked[i];
    return nullptr;
  };
  // Starts one below the lowest rank, so a list of only losing moves still finds a best. If no
  // listed move was ranked, it stays there and the list is left whole.
  int best = TB_RANK_LOSS - 1;
  for (const MoveEntry* e = list->begin; e != list->end; ++e)
    if (const TbRootMove* r = rank_of(e->move)) best = std::max(best, r->rank);
  if (best < TB_RANK_LOSS) return;
  // Compacts the list in place: kept never passes e, so no entry is overwritten before it is read.
  MoveEntry* kept = list->begin;
  for (const MoveEntry* e = list->begin; e != list->end; ++e) {
    const TbRootMove* r = rank_of(e->move);
    if (r == nullptr || r->rank != best) continue;
    root->moves[root->count] = e->move;
    root->scores[root->count] = r->score;
    ++root->count;
    *kept++ = *e;
  }
  list->end = kept;
  // The best rank came from a listed move, so at least one remains.
  list->count = list->sort_limit = root->count;
}

int32_t ShownScore(const Engine* engine, const PvLine* line) {
  const int32_t score = line->score;
  const TablebaseRoot& root = engine->tb_root;
  if (root.count == 0 || score >= MATE_THRESHOLD || score <= -MATE_THRESHOLD) return score;
  // Matched by move, not by index, so the lookup still works after the search reorders the root
  // list.
  for (int i = 0; i < root.count; ++i)
    if (root.moves[i] == line->moves[0]) return root.scores[i];
  return score;
}

bool ShowsTablebaseHits(const Engine* engine) { return engine->tb.pieces != 0; }
