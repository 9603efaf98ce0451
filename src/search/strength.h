// Playing strength that a person can choose (UCI_LimitStrength, UCI_Elo).
//
// A rating is played as a node limit together with a choice among near-best root moves: the
// search keeps several principal variations, and the move is drawn among those whose score
// lies within a margin of the best, better moves more often. The node limit makes the engine
// see less, as a weaker player does; the margin lets it prefer a plausible second-best move
// now and then. Both shrink as the rating rises. Since every candidate is within the margin
// of the best score that the search found, a move that the search sees losing a piece is
// never chosen while a better one exists: the weakening comes from a shorter horizon and
// small inaccuracies, not from random blunders.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "search/records.h"

// The range of ratings backed by calibration matches (docs/strength.md).
inline constexpr int32_t STRENGTH_ELO_MIN = 1140;
inline constexpr int32_t STRENGTH_ELO_MAX = 1900;
inline constexpr int32_t STRENGTH_ELO_DEFAULT = 1500;

struct StrengthLevel {
  int32_t nodes;   // node limit of every search
  int32_t lines;   // principal variations searched, 1 = no choice
  int32_t margin;  // centipawns below the best score that a candidate may lie
};

// The level for a rating, interpolated between the calibrated rows; ratings outside the
// range take the nearest end.
StrengthLevel StrengthForElo(int32_t elo);

struct StrengthCandidate {
  Move move;
  Move reply;
  int32_t score;
};

// The option values and one search's working record.
struct Strength {
  uint8_t limit;  // UCI_LimitStrength
  uint8_t reference_mode;  // Reference_Mode, which a limited strength overrides
  int32_t elo;    // UCI_Elo
  // Set while a weakened search runs.
  uint8_t active;
  int32_t saved_multi_pv;
  StrengthLevel level;
  // The lines of the last completed iteration, best first.
  StrengthCandidate candidates[PV_LINES];
  int32_t count;
};

struct Engine;

// Selects the engine the options ask for. A limited strength plays the reference engine,
// whatever Reference_Mode says: its node limits were calibrated on that engine, and a
// stronger search would play above every rating of the table.
void SelectStrengthEngine(Engine* engine);

// Hooks of the search driver, no-ops unless the strength is limited: before the first
// iteration (node limit, more lines), after each completed iteration (keeps its lines), and
// once at the end (draws best_move and ponder_move, restores MultiPV).
void BeginWeakenedSearch(Engine* engine);
void RecordWeakenedIteration(Engine* engine);
void EndWeakenedSearch(Engine* engine, bool choose);

// The choice itself: the index of the candidate that `draw` (any 64-bit number) selects.
// Candidates are best first; each within margin of the first gets a weight that falls
// linearly from margin + 1 at the best score to 1 at the margin.
int ChooseCandidate(const StrengthCandidate* candidates, int count, int32_t margin, uint64_t draw);
