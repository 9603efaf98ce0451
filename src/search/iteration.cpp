/*
 * Runs one depth of the deepening. InitSearch resets the counters before a search, then the
 * function EngineIteration returns is called with a depth, and Iterate centres its window on the
 * score already in the first line.
 */
#include "search/iteration.h"

#include "search/params.h"
#include "search/reference/search.h"
#include "search/root.h"
#include "search/ttable.h"

void InitSearch(Engine* engine) {
  SearchState* state = &engine->state;
  state->iteration = 0;
  state->stats = SearchStats{};
  state->progress_nodes = 0;
  state->best_move_nodes = state->iteration_nodes = 0;
  state->root_spent_count = state->root_spent_depth = 0;
  // ApplyReducibleRule compares against these, so they must be taken before any move is made.
  state->root_material[WHITE] = engine->pos.material[WHITE];
  state->root_material[BLACK] = engine->pos.material[BLACK];
}

// From depth ASPIRATION_DEPTH, single-line searches use an aspiration window around the last
// score, widened each time it fails.
int Iterate(Engine* engine, int d) {
  using namespace params;
  const int32_t last = engine->pv_lines[0].score;
  if (d < ASPIRATION_DEPTH || engine->multi_pv != 1 || last <= -MATE_THRESHOLD || last >= MATE_THRESHOLD)
    return RootIteration(engine, d);
  int32_t delta = ASPIRATION_WINDOW;
  int32_t alpha = last - delta;
  int32_t beta = last + delta;
  for (;;) {
    int32_t score = 0;
    if (RootIteration(engine, d, alpha, beta, &score)) return 1;
    if (score <= alpha && alpha > -MATE) {
      // With last 40, a fail low on 15..65 retries -10..40, and a second one -60..15.
      beta = (alpha + beta) / 2;
      alpha = delta > ASPIRATION_WIDEST ? -MATE : alpha - delta;
    } else if (score >= beta && beta < MATE) {
      beta = delta > ASPIRATION_WIDEST ? MATE : beta + delta;
    } else {
      // Reached inside the window, or when the failing side is already fully open.
      return 0;
    }
    delta *= 2;
  }
}

IterationFn EngineIteration(const Engine* engine) {
  return engine->reference_engine ? reference::RootIteration : Iterate;
}
