#include "search/iteration.h"

#include "search/root.h"
#include "search/ttable.h"

void InitSearch(Engine* engine) {
  SearchState* state = &engine->state;
  state->iteration = 0;
  state->stats = SearchStats{};
  state->progress_nodes = 0;
  state->best_move_nodes = state->iteration_nodes = 0;
  state->root_spent_count = state->root_spent_depth = 0;
  state->root_material[WHITE] = engine->pos.material[WHITE];
  state->root_material[BLACK] = engine->pos.material[BLACK];
}

// From depth 5, single-line searches of the default profile use an
// aspiration window around the last score, widened each time it fails.
int Iterate(Engine* engine, int d) {
  const int32_t window = engine->profile->aspiration_window;
  const int32_t last = engine->pv_lines[0].score;
  if (window == 0 || d < 5 || engine->multi_pv != 1 || last <= -MATE_THRESHOLD || last >= MATE_THRESHOLD)
    return RootIteration(engine, d);
  int32_t delta = window;
  int32_t alpha = last - delta;
  int32_t beta = last + delta;
  for (;;) {
    int32_t score = 0;
    if (RootIteration(engine, d, alpha, beta, &score)) return 1;
    if (score <= alpha && alpha > -MATE) {
      beta = (alpha + beta) / 2;
      alpha = delta > 400 ? -MATE : alpha - delta;
    } else if (score >= beta && beta < MATE) {
      beta = delta > 400 ? MATE : beta + delta;
    } else {
      return 0;
    }
    delta *= 2;
  }
}
