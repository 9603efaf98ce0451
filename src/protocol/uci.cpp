#include "protocol/uci.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/display.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/nnue_net.h"
#include "eval/pawns.h"
#include "movegen/movelist.h"
#include "movegen/perft.h"
#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/xboard.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

// Splits a line in place into words at blanks; a run of blanks is one separator, a tab is
// part of a word. Each word handed out is terminated where its blank was.
struct WordReader {
  char* cursor;

  char* Next() {
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') return nullptr;
    char* word = cursor;
    while (*cursor != ' ' && *cursor != '\0') ++cursor;
    if (*cursor == ' ') *cursor++ = '\0';
    return word;
  }

  // Whether the next word is text, leaving the line as it is.
  bool NextIs(const char* text) const {
    const char* p = cursor;
    while (*p == ' ') ++p;
    const size_t n = std::strlen(text);
    return std::strncmp(p, text, n) == 0 && (p[n] == ' ' || p[n] == '\0');
  }
};

// Why a line or part of it was refused: silent for GUIs, which never read it, and said under
// debug on for a person at a terminal.
[[gnu::format(printf, 2, 3)]] void Refused(const FrontEnd* engine, const char* format, ...) {
  if (!engine->debug_mode) return;
  std::printf("info string ");
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
}

enum Keyword {
  KW_ISREADY, KW_PONDERHIT, KW_STOP, KW_SETOPTION, KW_UCINEWGAME, KW_POSITION, KW_STARTPOS,
  KW_FEN, KW_MOVES, KW_GO, KW_PONDER, KW_WTIME, KW_BTIME, KW_WINC, KW_BINC, KW_MOVESTOGO,
  KW_INFINITE, KW_DEPTH, KW_NODES, KW_MATE, KW_MOVETIME, KW_SEARCHMOVES, KW_DEBUG,
  KW_REGISTER, KW_QUIT, KW_UCI, KW_PERFT, KW_COUNT
};

constexpr const char* keywords[KW_COUNT] = {
    "isready", "ponderhit", "stop",      "setoption", "ucinewgame",  "position", "startpos",
    "fen",     "moves",     "go",        "ponder",    "wtime",       "btime",    "winc",
    "binc",    "movestogo", "infinite",  "depth",     "nodes",       "mate",     "movetime",
    "searchmoves", "debug", "register",  "quit",      "uci",      "perft"};

int LookUpKeyword(const char* word) {
  for (int k = 0; k < KW_COUNT; ++k)
    if (std::strcmp(word, keywords[k]) == 0) return k;
  return KW_COUNT;
}

// Keywords that change the position, the tables or the search parameters. The protocol
// does not send them during a search; a running search must not be disturbed by them.
bool ChangesSearch(int k) {
  switch (k) {
    case KW_ISREADY: case KW_PONDERHIT: case KW_STOP: case KW_DEBUG: case KW_REGISTER:
    case KW_QUIT: case KW_UCI:
      return false;
    default:
      return true;
  }
}

// A word read by the standard string-to-integer rule: leading white space, an optional sign,
// then the leading digits; whatever follows them is ignored ("64MB" is 64, and so is "64\r"
// at the end of a line from a GUI that ends its lines with a carriage return), and a word
// without digits reads as 0. Values beyond the 32-bit range are clamped instead of overflowing.
int32_t ParseNumber(const char* word) {
  const char* p = word;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v <= INT32_MAX) v = v * 10 + (*p - '0');  // stops growing once it must be clamped
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

bool ListContains(const MoveList* list, Move m) {
  for (const MoveEntry* e = list->begin; e != list->end; ++e)
    if (e->move == m) return true;
  return false;
}

// The legal move that text names, or NO_MOVE. TextToMove reads the text without testing
// legality, so the word must also appear in the generated list.
Move LegalMoveFromText(FrontEnd* engine, const char* text, MoveList* legal) {
  const Move m = TextToMove(text, &engine->pos);
  if (m == NO_MOVE) return NO_MOVE;
  return ListContains(legal, m) ? m : NO_MOVE;
}

void ClearTables(FrontEnd* engine) {
  ClearHistory(engine);
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
}

// A root list filled by searchmoves belongs to the position it was read for.
void PositionChanged(FrontEnd* engine) { engine->limits.searchmoves = 0; }

// position ... moves: plays every word that names a legal move, and stops at the first
// that does not or when the history would keep fewer than MAX_PLY entries for a search.
void PlayMoves(FrontEnd* engine, WordReader* words) {
  Position* pos = &engine->pos;
  PositionChanged(engine);
  MoveList legal;
  for (int played = 0; const char* word = words->Next(); ++played) {
    if (HistoryRoom(pos) - 1 < MAX_PLY) {
      Refused(engine, "moves: history full after %d moves; %s and the words after it are not played", played, word);
      return;
    }
    InitMoveList(&legal, engine->state.entries, pos);
    GenerateLegalMoves(&legal);
    const Move m = LegalMoveFromText(engine, word, &legal);
    if (m == NO_MOVE) {
      Refused(engine, "moves: %s (word %d) is no legal move here; it and the words after it are not played", word,
              played + 1);
      return;
    }
    SetMove(pos, m);
  }
}

// position fen: the fields are the words up to "moves" or the end of the line, four to
// six of them. Returns false when the line is done (a rejected FEN keeps the old position
// and its moves are not played); otherwise *next holds "moves" or null.
bool SetFenPosition(FrontEnd* engine, WordReader* words, char** next) {
  char text[256];
  size_t length = 0;
  int fields = 0;
  char* word;
  while ((word = words->Next()) != nullptr && std::strcmp(word, "moves") != 0) {
    if (++fields > 6) {
      Refused(engine, "position fen refused: more than six fields");
      return false;
    }
    const size_t n = std::strlen(word);
    if (length + n + 1 >= sizeof text) {
      Refused(engine, "position fen refused: longer than %d characters", static_cast<int>(sizeof text) - 1);
      return false;
    }
    if (length > 0) text[length++] = ' ';
    std::memcpy(text + length, word, n);
    length += n;
  }
  if (fields < 4) {
    Refused(engine, "position fen refused: %d fields, at least four needed", fields);
    return false;
  }
  text[length] = '\0';
  int fen_version = engine->fen_version;
  FenError error = FEN_OK;
  if (!ParseFen(&engine->pos, text, &fen_version, &error)) {
    Refused(engine, "position fen refused: %s", FenErrorText(error));
    return false;
  }
  engine->fen_version = fen_version;
  PositionChanged(engine);
  *next = word;
  return true;
}

// go searchmoves: the root list holds each named legal move once, in the order given.
void FillSearchMoves(FrontEnd* engine, WordReader* words) {
  SearchState* state = &engine->state;
  MoveList* root = &state->plies[0].list;
  MoveList legal;
  InitMoveList(root, state->entries, &engine->pos);
  InitMoveList(&legal, state->entries + MAX_MOVES, &engine->pos);
  GenerateLegalMoves(&legal);
  root->pinned = legal.pinned;
  while (const char* word = words->Next()) {
    const Move m = LegalMoveFromText(engine, word, &legal);
    if (m == NO_MOVE || ListContains(root, m)) continue;
    root->end->move = m;
    // As in a generated root list, the first entry keeps the sentinel score that
    // InitMoveList wrote (the first iteration searches it last) and the others start at 0.
    if (root->end != root->begin) root->end->score = 0;
    ++root->end;
  }
  root->count = root->sort_limit = static_cast<int32_t>(root->end - root->begin);
  // A list that names no legal move restricts nothing: the answer would otherwise be "no
  // legal moves" in a position that has them.
  engine->limits.searchmoves = root->count > 0 ? 1 : 0;
}

void StoreLimit(FrontEnd* engine, int keyword, const char* word) {
  const int32_t v = ParseNumber(word);
  SearchLimits* limits = &engine->limits;
  // Any clock field or a move time makes the search timed, whatever its value.
  if (keyword == KW_WTIME || keyword == KW_BTIME || keyword == KW_WINC || keyword == KW_BINC ||
      keyword == KW_MOVESTOGO || keyword == KW_MOVETIME)
    limits->timed = 1;
  switch (keyword) {
    case KW_WTIME: limits->wtime = v; break;
    case KW_BTIME: limits->btime = v; break;
    case KW_WINC: limits->winc = v; break;
    case KW_BINC: limits->binc = v; break;
    case KW_MOVESTOGO: limits->movestogo = v; break;
    case KW_MATE: limits->mate = v; break;
    case KW_MOVETIME: limits->movetime = v; break;
    case KW_DEPTH: limits->depth = v > MAX_PLY ? MAX_PLY : v; break;
    case KW_NODES: limits->nodes = v > 0 ? v : 0; break;  // 0 or below: no node limit
    default: break;
  }
}

// Reallocates one table. A size that cannot be obtained leaves the table at its old size
// rather than without storage.
template <typename Table, typename Allocate>
void ResizeTable(Table* table, int mb, Allocate allocate) {
  const int old_mb = table->size_mb;
  if (!allocate(table, mb)) allocate(table, old_mb);
}

// A check option's value: 1 for "true", 0 for "false", -1 for anything else.
int CheckValue(const char* value) {
  if (std::strcmp(value, "true") == 0) return 1;
  if (std::strcmp(value, "false") == 0) return 0;
  return -1;
}

// setoption name NAME [value VALUE]. Returns true when the scan goes on after it.
bool SetOption(FrontEnd* engine, WordReader* words) {
  words->Next();  // "name", not checked
  const char* name = words->Next();
  if (name == nullptr) {
    Refused(engine, "setoption: no option name");
    return false;
  }
  // The one option name of two words.
  const bool overhead = std::strcmp(name, "Move") == 0 && words->NextIs("Overhead");
  if (overhead) words->Next();
  const bool hash = std::strcmp(name, "Hash") == 0;
  const bool eval_cache = std::strcmp(name, "Eval_Cache_MB") == 0;
  const bool pawn_cache = std::strcmp(name, "Pawn_Info_Cache_MB") == 0;
  if (std::strcmp(name, "Clear_Hash") == 0) {
    ClearTables(engine);
    return true;
  }
  // Ponder has no effect and takes none of the words after its name: the scan goes on with
  // them. "value" is no keyword, so "value true" ends the line, without a word of complaint.
  // UCI_ShowCurrLine ends the line at once.
  if (std::strcmp(name, "Ponder") == 0) return !words->NextIs("value");
  if (std::strcmp(name, "UCI_ShowCurrLine") == 0) return false;
  // A path may hold blanks: the value is the rest of the line.
  if (std::strcmp(name, "EvalFile") == 0) {
    words->Next();  // "value", not checked
    std::string path = words->cursor;
    while (!path.empty() && (path.back() == ' ' || path.back() == '\r')) path.pop_back();
    const size_t start = path.find_first_not_of(' ');
    std::string message;
    const bool loaded = SetEvalFile(engine, start == std::string::npos ? "" : path.substr(start), &message);
    std::printf("info string EvalFile: %s%s\n", loaded ? "" : "error: ", message.c_str());
    return false;
  }
  if (std::strcmp(name, "SyzygyPath") == 0) {
    words->Next();  // "value", not checked
    std::string report;
    ApplySyzygyPath(engine, words->cursor, &report);
    PrintReportLines("info string SyzygyPath: ", report);
    return false;
  }
  const bool reference = std::strcmp(name, "Reference_Mode") == 0;
  const bool limit_strength = std::strcmp(name, "UCI_LimitStrength") == 0;
  const bool elo = std::strcmp(name, "UCI_Elo") == 0;
  const bool threads = std::strcmp(name, "Threads") == 0;
  const bool tb_depth = std::strcmp(name, "SyzygyProbeDepth") == 0;
  const bool tb_limit = std::strcmp(name, "SyzygyProbeLimit") == 0;
  const bool tb_rule50 = std::strcmp(name, "Syzygy50MoveRule") == 0;
  const bool known = hash || eval_cache || pawn_cache || overhead || reference || limit_strength || elo || threads ||
                     tb_depth || tb_limit || tb_rule50 ||
                     std::strcmp(name, "MultiPV") == 0 || std::strcmp(name, "FEN_Version") == 0 ||
                     std::strcmp(name, "Info_Depth") == 0 || std::strcmp(name, "UCI_Chess960") == 0;
  if (!known) {
    Refused(engine, "setoption: unknown option %s", name);
    return false;
  }
  words->Next();  // "value", not checked
  const char* value = words->Next();
  if (value == nullptr) {
    Refused(engine, "setoption: %s needs a value", overhead ? "Move Overhead" : name);
    return false;
  }
  const int32_t n = ParseNumber(value);
  const auto in_range = [&](int32_t lo, int32_t hi) {
    if (n >= lo && n <= hi) return true;
    Refused(engine, "setoption: %s value %s is outside %d to %d", overhead ? "Move Overhead" : name, value, lo, hi);
    return false;
  };
  const auto check = [&]() {
    const int v = CheckValue(value);
    if (v < 0) Refused(engine, "setoption: %s value %s is neither true nor false", name, value);
    return v;
  };
  if (reference) {
    const int v = check();
    if (v >= 0) {
      engine->strength.reference_mode = static_cast<uint8_t>(v);
      SelectStrengthEngine(engine);
    }
  } else if (limit_strength) {
    const int v = check();
    if (v >= 0) {
      engine->strength.limit = static_cast<uint8_t>(v);
      SelectStrengthEngine(engine);
    }
  } else if (elo) {
    if (!in_range(STRENGTH_ELO_MIN, STRENGTH_ELO_MAX)) return false;
    engine->strength.elo = n;
  } else if (overhead) {
    if (!in_range(0, MAX_MOVE_OVERHEAD_MS)) return false;
    engine->move_overhead = n;
  } else if (hash || eval_cache || pawn_cache) {
    if (!in_range(1, 8192)) return false;
    if (hash) ResizeTable(&engine->ttable, n, TTableAllocate);
    if (eval_cache) ResizeTable(&engine->eval_cache, n, EvalCacheAllocate);
    if (pawn_cache) ResizeTable(&engine->pawn_cache, n, PawnCacheAllocate);
  } else if (threads) {
    if (!in_range(1, MAX_THREADS)) return false;
    SetSearchThreads(engine, n);
  } else if (tb_depth) {
    if (!in_range(1, SYZYGY_PROBE_DEPTH_MAX)) return false;
    ApplySyzygyProbeDepth(engine, n);
  } else if (tb_limit) {
    if (!in_range(0, SYZYGY_PROBE_LIMIT_MAX)) return false;
    ApplySyzygyProbeLimit(engine, n);
  } else if (tb_rule50) {
    const int v = check();
    if (v >= 0) ApplySyzygy50MoveRule(engine, v == 1);
  } else if (std::strcmp(name, "MultiPV") == 0) {
    if (!in_range(1, PV_LINES)) return false;
    engine->multi_pv = n;
  } else if (std::strcmp(name, "FEN_Version") == 0) {
    engine->fen_version = ParseFenVersion(value);
  } else if (std::strcmp(name, "Info_Depth") == 0) {
    engine->info_depth = n;  // no range check: 0 or less lets every report through
  } else {  // UCI_Chess960: a GUI in that mode reads castling only as king takes rook
    const int v = check();
    if (v == 1) {
      engine->fen_version = FEN_CHESS960;
    } else if (v == 0 && engine->fen_version == FEN_CHESS960) {
      engine->fen_version = FEN_STANDARD;
    }
  }
  return true;
}

// go perft N: the leaf count below each root move in generation order, a blank line and the
// total, as GUIs and testers use it to check a move generator. It replaces the search: the
// engine stays idle and the rest of the line is ignored.
void RunPerft(FrontEnd* engine, const char* word) {
  const int32_t depth = word != nullptr ? ParseNumber(word) : 0;
  ResetSearchState(engine);
  if (depth < 1 || depth > MAX_PLY) {
    Refused(engine, "go perft: depth %s is outside 1 to %d", word != nullptr ? word : "(none)", MAX_PLY);
    return;
  }
  Position* pos = &engine->pos;
  MoveEntry* area = engine->state.entries;
  MoveList list;
  InitMoveList(&list, area, pos);
  GenerateLegalMoves(&list);
  uint64_t total = 0;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) {
    SetMove(pos, e->move);
    const uint64_t nodes = Perft(pos, list.end, depth - 1);
    UnsetMove(pos);
    PrintMove(stdout, e->move, pos, engine->fen_version);
    std::printf(": %" PRIu64 "\n", nodes);
    total += nodes;
  }
  std::printf("\nNodes searched: %" PRIu64 "\n", total);
}

void RunSearch(FrontEnd* engine) {
  engine->searching = 1;
  if (Think(engine) == 0) {
    std::printf("info string Error: No legal moves\n");
    // Even without a move, an infinite or ponder search answers only after stop or ponderhit.
    if (engine->limits.infinite || engine->pondering) {
      engine->searching = 1;
      WaitForStopOrPonderHit(engine);
    }
    std::printf("bestmove (none)\n");
  }
  ResetSearchState(engine);
}

Position* DebugPosition(FrontEnd* engine) {
  Position* pos = engine->xboard_game != nullptr ? XBoardGamePosition(engine->xboard_game) : nullptr;
  return pos != nullptr ? pos : &engine->pos;
}

}  // namespace

void PrintUciAnnouncement() {
  std::printf("id name Zarn %s\n", "0.9.2.2 XQ");
  std::printf("id author Anselm Broek\n");
  std::printf("option name %s type spin default 32 min 1 max 8192\n", "Hash");
  std::printf("option name %s type spin default 3 min 1 max 8192\n", "Eval_Cache_MB");
  std::printf("option name %s type spin default 1 min 1 max 8192\n", "Pawn_Info_Cache_MB");
  std::printf("option name %s type button\n", "Clear_Hash");
  std::printf("option name %s type check default true\n", "Ponder");
  std::printf("option name %s type spin default 1 min 1 max 10\n", "MultiPV");
  std::printf("option name %s type combo ", "FEN_Version");
  std::printf("var Standard var X-FEN var Chess960 var Arena default Standard\n");
  std::printf("option name %s type check default false\n", "UCI_ShowCurrLine");
  std::printf("option name %s type check default false\n", "UCI_Chess960");
  std::printf("option name %s type spin default 1 min 1 max %d\n", "Info_Depth", MAX_PLY);
  std::printf("option name %s type check default false\n", "Reference_Mode");
  std::printf("option name %s type spin default %d min 0 max %d\n", "Move Overhead", DEFAULT_MOVE_OVERHEAD_MS,
              MAX_MOVE_OVERHEAD_MS);
  std::printf("option name %s type check default false\n", "UCI_LimitStrength");
  std::printf("option name %s type spin default %d min %d max %d\n", "UCI_Elo", STRENGTH_ELO_DEFAULT,
              STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
  std::printf("option name %s type spin default 1 min 1 max %d\n", "Threads", MAX_THREADS);
  std::printf("option name %s type string default %s\n", "EvalFile", EmbeddedNetworkName());
  std::printf("option name %s type string default <empty>\n", "SyzygyPath");
  std::printf("option name %s type spin default %d min 1 max %d\n", "SyzygyProbeDepth", SYZYGY_PROBE_DEPTH_DEFAULT,
              SYZYGY_PROBE_DEPTH_MAX);
  std::printf("option name %s type check default true\n", "Syzygy50MoveRule");
  std::printf("option name %s type spin default %d min 0 max %d\n", "SyzygyProbeLimit", SYZYGY_PROBE_LIMIT_DEFAULT,
              SYZYGY_PROBE_LIMIT_MAX);
  std::printf("uciok\n");
}

void QuitEngine(FrontEnd* engine) {
  // The helpers may be searching (quit during a search): they stop and end before their
  // table goes.
  SetSearchThreads(engine, 1);
  FreeTables(engine);
  std::exit(0);
}

void UciLoop(FrontEnd* engine) {
  PrintUciAnnouncement();
  ResetEngine(engine, PROTOCOL_UCI);
  AllocateTables(engine);
  for (;;) {
    if (!ReadInputLine(engine->input_line, sizeof engine->input_line)) QuitEngine(engine);
    HandleUciLine(engine);
    if (!engine->stopped) RunSearch(engine);
  }
}

void HandleUciLine(FrontEnd* engine) {
  WordReader words{engine->input_line};
  char* word = words.Next();
  // The words after register (a name, a code, "later") are no commands.
  bool registering = false;
  while (word != nullptr) {
    const int k = LookUpKeyword(word);
    if (k == KW_COUNT) {
      if (!HandleDebugCommand(engine, word) && !registering) Refused(engine, "unknown command: %s", word);
      return;
    }
    if (engine->searching && ChangesSearch(k)) {
      Refused(engine, "%s ignored: a search is running", word);
      return;
    }
    switch (k) {
      case KW_ISREADY:
        std::printf("readyok\n");
        return;
      case KW_PONDERHIT:
        PonderHit(engine);
        return;
      case KW_STOP:
        engine->stopped = 1;
        return;
      case KW_SETOPTION:
        if (!SetOption(engine, &words)) return;
        break;
      case KW_UCINEWGAME:
        ClearTables(engine);
        ResetSearchState(engine);
        return;
      case KW_POSITION:
        break;
      case KW_REGISTER:
        registering = true;
        break;
      case KW_STARTPOS:
        SetStartPosition(&engine->pos);
        PositionChanged(engine);
        break;
      case KW_FEN:
        if (!SetFenPosition(engine, &words, &word)) return;
        continue;  // word is "moves" or the end of the line
      case KW_MOVES:
        PlayMoves(engine, &words);
        return;
      case KW_GO:
        engine->stopped = 0;
        break;
      case KW_PONDER:
        engine->pondering = 1;
        break;
      case KW_WTIME: case KW_BTIME: case KW_WINC: case KW_BINC: case KW_MOVESTOGO:
      case KW_DEPTH: case KW_NODES: case KW_MATE: case KW_MOVETIME: {
        const char* value = words.Next();
        if (value == nullptr) {
          Refused(engine, "go: %s needs a number", word);
          return;
        }
        StoreLimit(engine, k, value);
        break;
      }
      case KW_INFINITE:
        engine->limits.infinite = 1;
        break;
      case KW_SEARCHMOVES:
        FillSearchMoves(engine, &words);
        return;
      case KW_DEBUG: {
        engine->debug_mode = 0;
        const char* value = words.Next();
        if (value == nullptr) return;
        if (value[0] == 'o' && value[1] == 'n') engine->debug_mode = 1;
        break;
      }
      case KW_QUIT:
        QuitEngine(engine);
      case KW_UCI:
        // Also answered after the start-up announcement: a GUI may only start reading
        // when it sends uci, and would then wait for a uciok that never came.
        PrintUciAnnouncement();
        return;
      case KW_PERFT:
        RunPerft(engine, words.Next());
        return;
    }
    word = words.Next();
  }
}

int HandleDebugCommand(FrontEnd* engine, const char* word) {
  const bool printposition = std::strcmp(word, "printposition") == 0;
  const bool legalmoves = std::strcmp(word, "legalmoves") == 0;
  const bool printhash = std::strcmp(word, "printhash") == 0;
  if (!printposition && !legalmoves && !printhash) return 0;
  if (!engine->stopped || engine->searching) return 1;
  if (printposition) {
    PrintBoard(stdout, DebugPosition(engine));
  } else if (legalmoves) {
    Position* pos = DebugPosition(engine);
    MoveList list;
    InitMoveList(&list, engine->state.entries, pos);
    GenerateLegalMoves(&list);
    std::printf("# ------------\n# ");
    for (const MoveEntry* e = list.begin; e != list.end; ++e) {
      PrintMove(stdout, e->move, pos, FEN_STANDARD);
      std::printf("\n# ");
    }
    std::printf("------------\n");
  } else {
    TTableDump(engine);
  }
  return 1;
}

void PonderHit(FrontEnd* engine) {
  // Only a ponder search turns into a timed one; a ponderhit for any other search would
  // otherwise add its elapsed time to the budget.
  if (!engine->pondering) return;
  engine->pondering = 0;
  if (!engine->searching) return;
  SearchLimits* limits = &engine->limits;
  const int64_t pondered = ClockMs() - limits->start_time;
  const int64_t budget = limits->budget + pondered;
  limits->budget = budget > INT32_MAX ? INT32_MAX : static_cast<int32_t>(budget);
  if (limits->soft_budget > 0) {
    const int64_t soft = limits->soft_budget + pondered;
    limits->soft_budget = soft > INT32_MAX ? INT32_MAX : static_cast<int32_t>(soft);
  }
}

void WaitForStopOrPonderHit(FrontEnd* engine) {
  engine->stopped = 0;
  while (!engine->stopped && (engine->limits.infinite || engine->pondering)) {
    if (!ReadInputLine(engine->input_line, sizeof engine->input_line)) QuitEngine(engine);
    HandleUciLine(engine);
  }
  engine->stopped = 1;
}
