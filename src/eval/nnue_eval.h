// The network evaluation, the default engine's, from the side to move's point of view.
#pragma once

#include <cstdint>

#include "eval/context.h"
#include "eval/nnue_accumulator.h"

// Network scores stay well inside the mate range, whatever the weights.
inline constexpr int32_t NETWORK_SCORE_LIMIT = 20000;

// The output layer on accumulated sums, for the side to move stm (0 White, 1 Black).
int32_t NetworkScore(const Accumulator& acc, int stm, const Network& net);
// The network's score of ctx.pos through the engine's accumulator stack. Bare-king endings take
// their verdicts from eval/endgame.h: a win that BareKingWin scores is its score, a drawn one 0,
// and any other win the network's score plus the drive of the bare king to the edge, which
// mates where a network trained on games seldom saw one.
int32_t EvaluateNetwork(const EvalContext& ctx);
