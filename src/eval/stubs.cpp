// Placeholders until the evaluation lands; delete each as it is implemented.
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "search/records.h"
#include "search/ttable.h"

int32_t Evaluate(Engine*, int32_t, int32_t) { return 0; }
// Value-initialisation zeroes the key and every bitboard, so no file reads as open and no pawn as
// passed or weak.
void ComputePawnInfo(const Position*, PawnInfo* info) { *info = PawnInfo{}; }
// One static record serves all calls, so the pointer stays valid and is not the caller's to free.
const PawnInfo* GetPawnInfo(Engine*) { static PawnInfo none{}; return &none; }
int PawnCacheAllocate(PawnCache*, int) { return 0; }
void PawnCacheClear(PawnCache*) {}
void PawnCacheFree(PawnCache*) {}
// Returns 0, a miss, and leaves the output unwritten: callers must test the result before reading
// the value.
int EvalCacheQuery(const EvalCache*, const Position*, int32_t*) { return 0; }
void EvalCacheStore(EvalCache*, const Position*, int32_t) {}
int EvalCacheAllocate(EvalCache*, int) { return 0; }
void EvalCacheClear(EvalCache*) {}
void EvalCacheFree(EvalCache*) {}
void UpdatePv(SearchState*, Move, int) {}
int64_t CacheSlotCount(int64_t, int64_t) { return 1; }
void* AllocateSlots(int64_t, int64_t) { return nullptr; }
int TTableAllocate(TTable*, int) { return 0; }
void TTableClear(TTable*) {}
void TTableFree(TTable*) {}
void TTableNextSeq(TTable*) {}
double TTableFill(const TTable*) { return 0; }
uint64_t PackInfo(int, int, int, Move, int) { return 0; }
int TTableQuery(Engine*, int32_t*, int32_t, int, int) { return 0; }
void TTableStore(Engine*, int, int, int, int32_t, Move) {}
// Writes 0 through the pointer, since a void result gives the caller no other sign that no move
// was found.
void TTableBestMove(Engine*, Move* move) { *move = 0; }
void TTableDump(Engine*) {}
