#include "eval/endgame.h"
#include "eval/nnue_eval.h"

#include "board/position.h"
#include "eval/nnue_kernels.h"

int32_t NetworkScore(const Accumulator& acc, int stm, const Network& net) {
  const int64_t v = nnue_kernel::Output(acc.values[stm], acc.values[stm ^ 1], net);
  const int64_t cp = (v / NNUE_QA + net.out_bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB);
  return static_cast<int32_t>(cp < -NETWORK_SCORE_LIMIT ? -NETWORK_SCORE_LIMIT : cp > NETWORK_SCORE_LIMIT ? NETWORK_SCORE_LIMIT : cp);
}

int32_t EvaluateNetwork(const EvalContext& ctx) {
  const Position* pos = ctx.pos;
  const int32_t sign = pos->side_to_move == WHITE ? 1 : -1;
  // A bare king's endings: the network saw too few of them to know what is won or drawn.
  int32_t white_score;
  if (BareKingWin(pos, &white_score)) return sign * white_score;
  int32_t white_drive = 0;
  const BareKing bare = BareKingEnding(pos, &white_drive);
  if (bare == BARE_KING_DRAW) return 0;
  const int32_t score = NetworkScore(UpdateAccumulator(ctx.accumulators, pos), pos->side_to_move, ActiveNetwork());
  // The wins BareKingWin leaves out (two bishops of one colour) keep the network's score, with
  // the drive of the bare king to the edge added so that the search finds the mate.
  return bare == BARE_KING_WIN ? score + sign * white_drive : score;
}
