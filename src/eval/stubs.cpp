// Placeholders until the evaluation lands; delete each as it is implemented.
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"

int32_t Evaluate(Engine*, int32_t, int32_t) { return 0; }
void ComputePawnInfo(const Position*, PawnInfo* info) { *info = PawnInfo{}; }
const PawnInfo* GetPawnInfo(Engine*) { static PawnInfo none{}; return &none; }
int PawnCacheAllocate(PawnCache*, int) { return 0; }
void PawnCacheClear(PawnCache*) {}
void PawnCacheFree(PawnCache*) {}
int EvalCacheQuery(const EvalCache*, const Position*, int32_t*) { return 0; }
void EvalCacheStore(EvalCache*, const Position*, int32_t) {}
int EvalCacheAllocate(EvalCache*, int) { return 0; }
void EvalCacheClear(EvalCache*) {}
void EvalCacheFree(EvalCache*) {}
