#include "protocol/options.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/notation.h"
#include "eval/evalcache.h"
#include "eval/nnue_net.h"
#include "eval/pawns.h"
#include "protocol/frontend.h"
#include "protocol/words.h"
#include "search/engine.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

// A size that cannot be obtained leaves the table at its old size rather than without storage.
template <typename Table, typename Allocate>
void ResizeTable(Table* table, int mb, Allocate allocate) {
  const int old_mb = table->size_mb;
  if (!allocate(table, mb)) allocate(table, old_mb);
}

void ApplyHash(FrontEnd* e, const OptionValue& v) { ResizeTable(&e->ttable, v.number, TTableAllocate); }
void ApplyEvalCache(FrontEnd* e, const OptionValue& v) { ResizeTable(&e->eval_cache, v.number, EvalCacheAllocate); }
void ApplyPawnCache(FrontEnd* e, const OptionValue& v) { ResizeTable(&e->pawn_cache, v.number, PawnCacheAllocate); }
void ApplyClearHash(FrontEnd* e, const OptionValue&) { ClearTables(e); }

void ApplyDebug(FrontEnd* e, const OptionValue& v) {
  e->debug_mode = static_cast<uint8_t>(v.number);
  if (e->debug_mode) std::printf("# Debug output enabled\n");
}

void ApplyMultiPv(FrontEnd* e, const OptionValue& v) { e->multi_pv = v.number; }
void ApplyFenVersion(FrontEnd* e, const OptionValue& v) { e->fen_version = ParseFenVersion(v.text); }
void ApplyInfoDepth(FrontEnd* e, const OptionValue& v) { e->info_depth = v.number; }
void ApplyMoveOverhead(FrontEnd* e, const OptionValue& v) { e->move_overhead = v.number; }
void ApplyElo(FrontEnd* e, const OptionValue& v) { e->strength.elo = v.number; }
void ApplyThreads(FrontEnd* e, const OptionValue& v) { SetSearchThreads(e, v.number); }

void ApplyEvalFile(FrontEnd* e, const OptionValue& v) {
  v.report->given = true;
  v.report->ok = SetEvalFile(e, v.text, &v.report->text);
}

// The Syzygy tables: refused during a search (ApplySyzygyPath says so).
void ApplySyzygyPathOption(FrontEnd* e, const OptionValue& v) {
  v.report->given = true;
  v.report->ok = ApplySyzygyPath(e, v.text, &v.report->text);
}
void ApplySyzygyProbeDepthOption(FrontEnd* e, const OptionValue& v) { ApplySyzygyProbeDepth(e, v.number); }
void ApplySyzygy50MoveRuleOption(FrontEnd* e, const OptionValue& v) { ApplySyzygy50MoveRule(e, v.number != 0); }
void ApplySyzygyProbeLimitOption(FrontEnd* e, const OptionValue& v) { ApplySyzygyProbeLimit(e, v.number); }
const char* NoTables() { return "<empty>"; }

// A GUI in Chess960 mode reads castling only as king takes rook.
void ApplyChess960(FrontEnd* e, const OptionValue& v) {
  if (v.number == 1) {
    e->fen_version = FEN_CHESS960;
  } else if (e->fen_version == FEN_CHESS960) {
    e->fen_version = FEN_STANDARD;
  }
}

void ApplyReferenceMode(FrontEnd* e, const OptionValue& v) {
  e->strength.reference_mode = static_cast<uint8_t>(v.number);
  SelectStrengthEngine(e);
}

void ApplyLimitStrength(FrontEnd* e, const OptionValue& v) {
  e->strength.limit = static_cast<uint8_t>(v.number);
  SelectStrengthEngine(e);
}

constexpr const char* FEN_VERSIONS[] = {"Standard", "X-FEN", "Chess960", "Arena", nullptr};

constexpr uint8_t BOTH = OPTION_UCI | OPTION_XBOARD;
constexpr int32_t MAX_TABLE_MB = 8192;

using T = OptionType;
// The table sizes come first, as a GUI's dialog is read; XBoard has no button to clear the
// tables (new does) and takes the thread count from cores.
constexpr OptionSpec OPTIONS[] = {
    {"Hash", "Transposition_Table_MB", T::SPIN, DEFAULT_HASH_MB, 1, MAX_TABLE_MB, nullptr, nullptr, ApplyHash, BOTH},
    {"Eval_Cache_MB", "Eval_Cache_MB", T::SPIN, DEFAULT_EVAL_CACHE_MB, 1, MAX_TABLE_MB, nullptr, nullptr,
     ApplyEvalCache, BOTH},
    {"Pawn_Info_Cache_MB", "Pawn_Info_Cache_MB", T::SPIN, DEFAULT_PAWN_CACHE_MB, 1, MAX_TABLE_MB, nullptr, nullptr,
     ApplyPawnCache, BOTH},
    {"Clear_Hash", nullptr, T::BUTTON, 0, 0, 0, nullptr, nullptr, ApplyClearHash, OPTION_UCI},
    // UCI has its own debug command.
    {"Debug", "Debug", T::CHECK, 0, 0, 1, nullptr, nullptr, ApplyDebug, OPTION_XBOARD | OPTION_XBOARD_UNREAD_IS_OFF},
    {"Ponder", nullptr, T::CHECK, 1, 0, 1, nullptr, nullptr, nullptr, OPTION_UCI | OPTION_UCI_NO_VALUE},
    {"MultiPV", nullptr, T::SPIN, 1, 1, PV_LINES, nullptr, nullptr, ApplyMultiPv, OPTION_UCI},
    {"FEN_Version", nullptr, T::COMBO, 0, 0, 0, FEN_VERSIONS, nullptr, ApplyFenVersion, OPTION_UCI},
    {"UCI_ShowCurrLine", nullptr, T::CHECK, 0, 0, 1, nullptr, nullptr, nullptr, OPTION_UCI},
    {"UCI_Chess960", nullptr, T::CHECK, 0, 0, 1, nullptr, nullptr, ApplyChess960, OPTION_UCI},
    // 0 or less lets every report through.
    {"Info_Depth", nullptr, T::SPIN, 1, 1, MAX_PLY, nullptr, nullptr, ApplyInfoDepth, OPTION_UCI | OPTION_ANY_NUMBER},
    {"Reference_Mode", "Reference_Mode", T::CHECK, 0, 0, 1, nullptr, nullptr, ApplyReferenceMode, BOTH},
    {"Move Overhead", "Move Overhead", T::SPIN, DEFAULT_MOVE_OVERHEAD_MS, 0, MAX_MOVE_OVERHEAD_MS, nullptr, nullptr,
     ApplyMoveOverhead, BOTH},
    // The UCI names under XBoard too, so that a person finds the same options under both.
    {"UCI_LimitStrength", "UCI_LimitStrength", T::CHECK, 0, 0, 1, nullptr, nullptr, ApplyLimitStrength, BOTH},
    {"UCI_Elo", "UCI_Elo", T::SPIN, STRENGTH_ELO_DEFAULT, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, nullptr, nullptr,
     ApplyElo, BOTH},
    {"Threads", nullptr, T::SPIN, 1, 1, MAX_THREADS, nullptr, nullptr, ApplyThreads, OPTION_UCI},
    // A file of the network's shape; "<default>" or the built-in network's name: the built-in one.
    {"EvalFile", "EvalFile", T::STRING, 0, 0, 0, nullptr, EmbeddedNetworkName, ApplyEvalFile, BOTH | OPTION_FILE},
    // Folders of Syzygy tables separated by ':', "<empty>" for none (XBoard: also egtpath).
    {"SyzygyPath", "SyzygyPath", T::STRING, 0, 0, 0, nullptr, NoTables, ApplySyzygyPathOption, BOTH | OPTION_PATH},
    {"SyzygyProbeDepth", "SyzygyProbeDepth", T::SPIN, SYZYGY_PROBE_DEPTH_DEFAULT, 1, SYZYGY_PROBE_DEPTH_MAX, nullptr,
     nullptr, ApplySyzygyProbeDepthOption, BOTH},
    {"Syzygy50MoveRule", "Syzygy50MoveRule", T::CHECK, 1, 0, 1, nullptr, nullptr, ApplySyzygy50MoveRuleOption, BOTH},
    {"SyzygyProbeLimit", "SyzygyProbeLimit", T::SPIN, SYZYGY_PROBE_LIMIT_DEFAULT, 0, SYZYGY_PROBE_LIMIT_MAX, nullptr,
     nullptr, ApplySyzygyProbeLimitOption, BOTH},
};

// Bytes that a table of mb megabytes of slot_bytes slots takes once rounded up.
int64_t TableBytes(int32_t mb, int64_t slot_bytes) { return CacheSlotCount(mb, slot_bytes) * slot_bytes; }

}  // namespace

const OptionSpec* OptionsBegin() { return OPTIONS; }
const OptionSpec* OptionsEnd() { return OPTIONS + sizeof OPTIONS / sizeof OPTIONS[0]; }

const OptionSpec* FindXBoardOption(const char* name) {
  for (const OptionSpec& o : OPTIONS)
    if ((o.flags & OPTION_XBOARD) && std::strcmp(o.xboard_name, name) == 0) return &o;
  return nullptr;
}

void FitTablesToMemory(FrontEnd* engine, int32_t mb) {
  const int64_t budget = int64_t{mb} << 20;
  const int64_t tt_slot = sizeof(TTBucket);
  const int64_t eval_slot = sizeof(EvalCacheEntry);
  const int64_t pawn_slot = sizeof(PawnInfo);
  int32_t eval_mb = engine->eval_cache.size_mb;
  int32_t pawn_mb = engine->pawn_cache.size_mb;
  // The caches give way, the larger first, until the table has its smallest size beside them.
  while (TableBytes(eval_mb, eval_slot) + TableBytes(pawn_mb, pawn_slot) + TableBytes(1, tt_slot) > budget &&
         (eval_mb > 1 || pawn_mb > 1)) {
    if (eval_mb >= pawn_mb) {
      eval_mb /= 2;
    } else {
      pawn_mb /= 2;
    }
  }
  const int64_t rest = budget - TableBytes(eval_mb, eval_slot) - TableBytes(pawn_mb, pawn_slot);
  int32_t tt_mb = 1;
  while (tt_mb * 2 <= MAX_TABLE_MB && TableBytes(tt_mb * 2, tt_slot) <= rest) tt_mb *= 2;
  ResizeTable(&engine->ttable, tt_mb, TTableAllocate);
  ResizeTable(&engine->eval_cache, eval_mb, EvalCacheAllocate);
  ResizeTable(&engine->pawn_cache, pawn_mb, PawnCacheAllocate);
}

char* TrimmedText(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r')) text[--n] = '\0';
  return text;
}

void ClearTables(FrontEnd* engine) {
  ClearHistory(engine);
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
}
