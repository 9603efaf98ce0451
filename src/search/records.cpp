#include "search/records.h"

void UpdatePv(SearchState* state, Move move, int ply) {
  if (ply < 0 || ply >= MAX_PLY) return;
  Move* row = state->plies[ply].pv;
  row[ply] = move;
  if (ply + 1 >= MAX_PLY) return;
  // The continuation is row ply + 1 from entry ply + 1 on, up to and including its 0 word.
  const Move* next = state->plies[ply + 1].pv;
  for (int j = ply + 1; j < MAX_PLY; ++j) {
    row[j] = next[j];
    if (next[j] == 0) break;
  }
}
