/*
 * Maps a requested rating to a node limit, a number of lines and a score margin, then plays a move
 * drawn at random from the near-best lines. BeginWeakenedSearch must run before the search, as it
 * tightens the limits and widens MultiPV; RecordWeakenedIteration copies the current lines as
 * candidates, and EndWeakenedSearch restores MultiPV and may replace the best move. The three
 * share engine->strength, whose active flag turns the last two into no-ops when no limit is set.
 */
#include "search/strength.h"

#include <cmath>

#include "board/position.h"
#include "search/engine.h"

namespace {

struct Row {
  int32_t elo;
  StrengthLevel level;
};

// The rating of each row's settings on the calibration line through every match
// (docs/strength.md, "Playing strength levels"): about 110 points per doubling of the node
// limit. Between two rows the node limit is interpolated on a log scale, the other two
// linearly.
constexpr Row ROWS[] = {
    {1140, {2500, 4, 120}},
    {1280, {6000, 3, 90}},
    {1430, {15000, 3, 60}},
    {1620, {50000, 2, 35}},
    {1760, {120000, 2, 20}},
    {1900, {300000, 1, 0}},
};
constexpr int ROW_COUNT = static_cast<int>(sizeof ROWS / sizeof ROWS[0]);

}  // namespace

StrengthLevel StrengthForElo(int32_t elo) {
  if (elo <= ROWS[0].elo) return ROWS[0].level;
  if (elo >= ROWS[ROW_COUNT - 1].elo) return ROWS[ROW_COUNT - 1].level;
  // The clamps above leave elo strictly inside the table, so this scan stops at a valid row.
  int k = 1;
  while (ROWS[k].elo < elo) ++k;
  const Row& a = ROWS[k - 1];
  const Row& b = ROWS[k];
  const double t = static_cast<double>(elo - a.elo) / (b.elo - a.elo);
  StrengthLevel level;
  // Elo 1210 lies halfway between 1140 and 1280: 3873 nodes (the geometric mean of 2500 and 6000),
  // 4 lines, margin 105.
  level.nodes = static_cast<int32_t>(std::lround(std::exp(std::log(a.level.nodes) * (1 - t) + std::log(b.level.nodes) * t)));
  level.lines = static_cast<int32_t>(std::lround(a.level.lines * (1 - t) + b.level.lines * t));
  level.margin = static_cast<int32_t>(std::lround(a.level.margin * (1 - t) + b.level.margin * t));
  return level;
}

int ChooseCandidate(const StrengthCandidate* candidates, int count, int32_t margin, uint64_t draw) {
  if (count <= 1 || margin <= 0) return 0;
  const int32_t best = candidates[0].score;
  int64_t weights[PV_LINES];
  int64_t total = 0;
  for (int k = 0; k < count && k < PV_LINES; ++k) {
    const int64_t deficit = int64_t{best} - candidates[k].score;
    // With margin 35, scores 50, 30 and 0 weigh 36, 16 and 0; a pick of 40 lands on index 1.
    // Candidate 0 has no deficit, so total is above zero for the modulo.
    weights[k] = deficit <= margin ? margin + 1 - deficit : 0;
    total += weights[k];
  }
  int64_t pick = static_cast<int64_t>(draw % static_cast<uint64_t>(total));
  for (int k = 0; k < count && k < PV_LINES; ++k) {
    if (pick < weights[k]) return k;
    pick -= weights[k];
  }
  return 0;
}

void SelectStrengthEngine(Engine* engine) {
  const Strength& s = engine->strength;
  SelectEngine(engine, s.limit || s.reference_mode);
}

void BeginWeakenedSearch(Engine* engine) {
  Strength& s = engine->strength;
  s.active = engine->strength.limit;
  s.count = 0;
  if (!s.active) return;
  s.level = StrengthForElo(s.elo);
  SearchLimits& limits = engine->limits;
  if (limits.nodes == 0 || limits.nodes > s.level.nodes) limits.nodes = s.level.nodes;
  // The extra lines are the choice's candidates; they are reported like any MultiPV line.
  s.saved_multi_pv = engine->multi_pv;
  if (engine->multi_pv < s.level.lines) engine->multi_pv = s.level.lines;
}

void RecordWeakenedIteration(Engine* engine) {
  Strength& s = engine->strength;
  if (!s.active) return;
  const int depth = engine->state.iteration;
  s.count = 0;
  for (int k = 0; k < engine->multi_pv && k < PV_LINES; ++k) {
    const PvLine& line = engine->pv_lines[k];
    // Lines are sorted deepest first, so the first one from another depth ends the current
    // iteration's set.
    if (line.depth != depth || line.moves[0] == NULL_MOVE) break;
    s.candidates[s.count++] = StrengthCandidate{line.moves[0], line.moves[1], line.score};
  }
}

void EndWeakenedSearch(Engine* engine, bool choose) {
  Strength& s = engine->strength;
  if (!s.active) return;
  s.active = 0;
  // Restored even when no choice is made.
  engine->multi_pv = s.saved_multi_pv;
  if (!choose || s.count == 0) return;
  const StrengthCandidate& c = s.candidates[ChooseCandidate(s.candidates, s.count, s.level.margin, RandomNext())];
  engine->best_move = c.move;
  engine->ponder_move = c.reply;
}
