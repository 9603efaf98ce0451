#include "eval/endgame.h"
#include "eval/nnue_eval.h"

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/nnue_kernels.h"
#include "eval/tapered.h"

int32_t NetworkScore(const Accumulator& acc, int stm, const Network& net) {
  const int64_t v = nnue_kernel::Output(acc.values[stm], acc.values[stm ^ 1], net);
  const int64_t cp = (v / NNUE_QA + net.out_bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB);
  return static_cast<int32_t>(cp < -NETWORK_SCORE_LIMIT ? -NETWORK_SCORE_LIMIT : cp > NETWORK_SCORE_LIMIT ? NETWORK_SCORE_LIMIT : cp);
}

int32_t EvaluateNetwork(const EvalContext& ctx) {
  const Position* pos = ctx.pos;
  // A bare king's endings are scored by the endgame code (through the tapered evaluation's
  // entry), which knows they are won or drawn: the network sees too few of them.
  int32_t score;
  if (BareKingWin(pos, &score) || BareKingEnding(pos, &score) != NOT_BARE_KING) return EvaluateTaperedAndStore(ctx);
  return NetworkScore(UpdateAccumulator(ctx.accumulators, pos), pos->side_to_move, ActiveNetwork());
}
