// Placeholders until the search lands; delete each as it is implemented.
#include "search/alphabeta.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/root.h"
#include "search/see.h"
#include "search/think.h"

#include <chrono>

int32_t lmr_table[2][64][64];
void InitLmrTables() {}
int32_t LmrReduction(int, int, int) { return 0; }
int IsDraw(const Position*) { return 0; }
int32_t SearchPV(int32_t alpha, int32_t, int, int, Engine*) { return alpha; }
// A zero-width window is (beta - 1, beta), so beta - 1 reports a fail low, as alpha does in
// SearchPV and Quiesce.
int32_t SearchZW(int32_t beta, int, int, Engine*) { return beta - 1; }
int32_t Quiesce(int32_t alpha, int32_t, int, int32_t, Engine*) { return alpha; }
void ScoreMoves(SearchPly*) {}
Move PickMove(MoveList*) { return 0; }
int32_t SEE(Move, const Position*) { return 0; }
Bitboard XraySliders(const Position*, int, int, int) { return 0; }
void RootIteration(Engine*, int) {}
void StorePvLine(Engine*, int32_t, int32_t, int32_t, const Move*) {}
void ClearPvLines(Engine*) {}
// The steady clock does not jump when the system time is changed, so the difference between two
// readings holds.
int64_t ClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
int Think(Engine*) { return 1; }
void InitSearch(Engine*) {}
void AllocateTime(Engine*) {}
void CheckTime(Engine*, int) {}
// The value-initialised exception has at_limit false, which the handler in Think takes as a stop,
// not as a node limit reached.
void AbortSearch(Engine*, int) { throw SearchAborted{}; }
void NodeEntryCheck(Engine*, int) {}
