// The engine's evaluation: every term a middle-game and an end-game weight
// (eval/weights.h), blended by the phase of the game.
#pragma once

#include <cstdint>

#include "eval/context.h"
#include "eval/pawns.h"
#include "eval/weights.h"

struct Position;

// Side to move's score, computed afresh and stored in the evaluation cache (Evaluate asks the
// cache first).
int32_t EvaluateTaperedAndStore(const EvalContext& ctx);

// 0 with nothing but kings and pawns, PHASE_MAX with the full set of pieces (or more).
int GamePhase(const Position* pos);

// What the tuner reads of one position: how often each weight counts, so that the score is
// a function of the weights alone.
struct EvalTrace {
  int16_t coef[KD_FIRST];       // pair weights: White's count less Black's
  int16_t danger[2][KD_COUNT];  // king-danger units of each side's king, all 0 when it is safe
  int32_t phase;
  int32_t scale[2];             // end-game scale when White, or Black, leads in the end game
  int32_t mg;                   // White's middle-game and end-game sums, king danger included
  int32_t eg;
  int32_t score;                // White's, as EvaluateTapered computes it
  bool bare_king;               // a bare-king ending, not scored by the weights
};

// Fills *trace for pos from scratch, with no cache.
void TraceTapered(const Position* pos, EvalTrace* trace);

// The pawn cache's record with the tapered evaluation's pawn terms, computed on a miss.
const PawnInfo* GetTaperedPawnInfo(PawnCache* cache, const Position* pos, EvalCounters* counters);
void ComputeTaperedPawnInfo(const Position* pos, PawnInfo* info);
