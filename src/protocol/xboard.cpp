// The XBoard (CECP version 2) front end. The engine keeps its own clocks (feature time=0),
// so the game record carries both clocks and the time control, and every search is fed
// from them.
#include "protocol/xboard.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/display.h"
#include "board/fen.h"
#include "board/notation.h"
#include "eval/nnue_net.h"
#include "movegen/movelist.h"
#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/reports.h"
#include "protocol/uci.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"

bool xboard_ignore_interrupt = true;

namespace {

constexpr const char* ENGINE_NAME = "Zarn 0.9.2.2 XQ";

struct Feature {
  const char* name;
  const char* value;
  bool essential;
};

// Announced in this order. "normal" must be listed: a GUI offers only the announced variants.
constexpr Feature features[XBOARD_FEATURE_COUNT] = {
    {"ping", "1", false},      {"setboard", "1", true},
    {"san", "0", true},        {"usermove", "1", false},
    {"time", "0", true},       {"draw", "1", false},
    {"sigint", "0", true},     {"sigterm", "0", true},
    {"reuse", "1", false},     {"analyze", "1", false},
    {"myname", "\"Zarn 0.9.2.2 XQ\"", false},
    {"variants", "\"normal,fischerandom\"", false},
    {"colors", "0", false},    {"ics", "0", true},
    {"pause", "0", false},     {"nps", "1", false},
    {"debug", "1", false},     {"memory", "1", false},
    {"smp", "1", false},       {"playother", "1", false},
    {"egt", "\"syzygy\"", false},
};
constexpr int FEATURE_DEBUG = 16;

constexpr int MAX_TABLE_MB = 8192;
// Clock values stay far inside int32 whatever the GUI sends (about 11 days).
constexpr int64_t MAX_CLOCK_MS = 1000000000;

XBoardGame* Game(FrontEnd* engine) { return engine->xboard_game; }

int64_t ClampMs(int64_t v) {
  if (v > MAX_CLOCK_MS) return MAX_CLOCK_MS;
  if (v < -MAX_CLOCK_MS) return -MAX_CLOCK_MS;
  return v;
}

// Words separated by runs of blanks, cut in place.
struct WordScanner {
  char* p;
  char* Next() {
    while (*p == ' ') ++p;
    if (*p == '\0') return nullptr;
    char* word = p;
    while (*p != '\0' && *p != ' ') ++p;
    if (*p != '\0') *p++ = '\0';
    return word;
  }
};

// Whole-word decimal integer; false for anything else or a value outside [lo, hi].
bool ReadInteger(const char* text, long long lo, long long hi, long long* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Whole-word decimal number of seconds (fractions allowed), as milliseconds.
bool ReadSecondsMs(const char* text, int64_t* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v) || v < 0) return false;
  const double ms = v * 1000.0;
  *out = ms > static_cast<double>(MAX_CLOCK_MS) ? MAX_CLOCK_MS : static_cast<int64_t>(ms + 0.5);
  return true;
}

// "MIN" or "MIN:SEC", as milliseconds.
bool ReadBaseMs(const char* text, int64_t* out) {
  char buffer[32];
  const size_t len = std::strlen(text);
  if (len == 0 || len >= sizeof buffer) return false;
  std::memcpy(buffer, text, len + 1);
  char* colon = std::strchr(buffer, ':');
  long long minutes = 0;
  long long seconds = 0;
  if (colon != nullptr) {
    *colon = '\0';
    if (!ReadInteger(colon + 1, 0, 59, &seconds)) return false;
  }
  if (!ReadInteger(buffer, 0, MAX_CLOCK_MS / 60000, &minutes)) return false;
  *out = ClampMs(minutes * 60000 + seconds * 1000);
  return true;
}

// The legal move of pos that text names, or 0. Generates into the game's own entry area,
// so it is safe while a search runs.
Move FindLegalMove(XBoardGame* game, Position* pos, Move wanted) {
  if (wanted == NO_MOVE) return 0;
  MoveList list;
  InitMoveList(&list, game->entries, pos);
  GenerateLegalMoves(&list);
  for (const MoveEntry* e = list.begin; e != list.end; ++e) {
    if (e->move == wanted) return e->move;
  }
  // Text carries no en-passant marker of its own; match the generated move without it.
  for (const MoveEntry* e = list.begin; e != list.end; ++e) {
    if (!IsCastlingMove(e->move) && (e->move & ~EP_FLAG) == (wanted & ~EP_FLAG)) return e->move;
  }
  return 0;
}

int CountLegalMoves(XBoardGame* game, Position* pos, Move* first) {
  MoveList list;
  InitMoveList(&list, game->entries, pos);
  GenerateLegalMoves(&list);
  const int count = static_cast<int>(list.end - list.begin);
  if (first != nullptr) *first = count > 0 ? list.begin->move : 0;
  return count;
}

// A game move may be played only while the history keeps a full search's room behind it.
bool RoomForGameMove(const Position* pos) { return HistoryRoom(pos) > MAX_PLY; }

// Moves-per-control step and running-clock step of one colour, then the clocks switch.
void ClockStep(XBoardGame* game, int colour) {
  const int64_t now = ClockMs();
  XBoardClock& clock = game->clock[colour];
  const XBoardControl& control = game->control[colour];
  if (control.moves_per_control != 0) {
    if (--clock.moves_left <= 0) {
      clock.moves_left = control.moves_per_control;
      clock.time_left = static_cast<int32_t>(ClampMs(int64_t{clock.time_left} + control.base));
    }
  }
  if (clock.running) {
    clock.time_left = static_cast<int32_t>(
        ClampMs(int64_t{clock.time_left} + control.increment - (now - game->clock_start)));
  }
  game->clock_start = now;
  clock.running = 0;
  game->clock[colour ^ 1].running = 1;
}

void StopClocks(XBoardGame* game) {
  game->clock[WHITE].running = 0;
  game->clock[BLACK].running = 0;
}

void StartClock(XBoardGame* game, int colour) {
  game->clock[colour].running = 1;
  game->clock_start = ClockMs();
}

bool HasClock(const XBoardGame* game) {
  for (int c = 0; c < 2; ++c) {
    if (game->control[c].base > 0 || game->control[c].increment > 0) return true;
  }
  return false;
}

void PrintDrawClaim(const char* reason) { std::printf("1/2-1/2 {%s}\n", reason); }

// After a move of the GUI: the fifty-move rule, then a threefold repetition within the record.
bool ClaimDraw(XBoardGame* game) {
  Position* pos = &game->position;
  if (pos->hm_clock > 99) {
    // A mate given on the hundredth half-move wins; it is no draw.
    if (pos->in_check && CountLegalMoves(game, pos, nullptr) == 0) return false;
    PrintDrawClaim("Draw by 50 move rule");
    return true;
  }
  const int limit = pos->hm_clock < pos->halfmove_count ? pos->hm_clock : pos->halfmove_count;
  int repeats = 0;
  for (int back = 2; back <= limit; back += 2) {
    if (pos->history[pos->halfmove_count - back].poskey == pos->poskey) ++repeats;
  }
  if (repeats >= 2) {
    PrintDrawClaim("Draw by repetition");
    return true;
  }
  return false;
}

// The clock part of the search limits, as the game's clocks stand, for the side to move.
void FillSearchLimits(FrontEnd* engine, XBoardGame* game, int side) {
  SearchLimits& limits = engine->limits;
  limits.infinite = 0;
  limits.wtime = limits.btime = limits.winc = limits.binc = limits.movestogo = 0;
  limits.depth = game->sd_depth;
  limits.timed = game->st_time > 0 || HasClock(game) ? 1 : 0;
  if (game->st_time > 0) {
    limits.movetime = game->st_time;
  } else if (HasClock(game)) {
    // A clock at or below zero still gets the smallest budget, never an untimed search.
    limits.wtime = game->clock[WHITE].time_left > 0 ? game->clock[WHITE].time_left : 1;
    limits.btime = game->clock[BLACK].time_left > 0 ? game->clock[BLACK].time_left : 1;
    limits.winc = game->control[WHITE].increment;
    limits.binc = game->control[BLACK].increment;
    limits.movestogo = game->control[side].moves_per_control != 0 ? game->clock[side].moves_left : 0;
  }
}

// Runs one search of engine->pos from a zeroed search state; returns Think's result.
int RunSearch(FrontEnd* engine, XBoardGame* game, bool ponder, bool infinite) {
  ResetSearchState(engine);
  FillSearchLimits(engine, game, engine->pos.side_to_move);
  engine->limits.infinite = infinite ? 1 : 0;
  game->ponder_miss = 0;
  engine->pondering = ponder ? 1 : 0;
  engine->stopped = 0;
  engine->searching = 1;
  game->searching = 1;
  const int result = Think(engine);
  game->searching = 0;
  ResetSearchState(engine);
  return result;
}

[[noreturn]] void Quit(FrontEnd* engine) {
  // Helpers still searching stop and end before their table goes.
  SetSearchThreads(engine, 1);
  FreeTables(engine);
  std::exit(0);
}

void ReadLineOrQuit(FrontEnd* engine) {
  if (!ReadInputLine(engine->input_line, sizeof engine->input_line)) Quit(engine);
}

void AnnounceFeatures(XBoardGame* game) {
  std::printf("feature done=0\n");
  for (int i = 0; i < XBOARD_FEATURE_COUNT; ++i) {
    std::printf("feature %s=%s\n", features[i].name, features[i].value);
    game->features_sent[i] = 1;
  }
  std::printf("feature option=\"%s -spin %d 1 8192\"\n", "Transposition_Table_MB", DEFAULT_HASH_MB);
  std::printf("feature option=\"%s -spin %d 1 8192\"\n", "Eval_Cache_MB", DEFAULT_EVAL_CACHE_MB);
  std::printf("feature option=\"%s -spin %d 1 8192\"\n", "Pawn_Info_Cache_MB", DEFAULT_PAWN_CACHE_MB);
  // The protocol writes a check box default as 0 or 1; GUIs refuse "false".
  std::printf("feature option=\"%s -check 0\"\n", "Debug");
  std::printf("feature option=\"%s -check 0\"\n", "Reference_Mode");
  // The UCI names, so that a person finds the same options under both protocols.
  std::printf("feature option=\"%s -check 0\"\n", "UCI_LimitStrength");
  std::printf("feature option=\"%s -spin %d %d %d\"\n", "UCI_Elo", STRENGTH_ELO_DEFAULT, STRENGTH_ELO_MIN,
              STRENGTH_ELO_MAX);
  std::printf("feature option=\"%s -file %s\"\n", "EvalFile", EmbeddedNetworkName());
  std::printf("feature option=\"%s -path <empty>\"\n", "SyzygyPath");
  std::printf("feature option=\"%s -spin %d 1 %d\"\n", "SyzygyProbeDepth", SYZYGY_PROBE_DEPTH_DEFAULT,
              SYZYGY_PROBE_DEPTH_MAX);
  std::printf("feature option=\"%s -check 1\"\n", "Syzygy50MoveRule");
  std::printf("feature option=\"%s -spin %d 0 %d\"\n", "SyzygyProbeLimit", SYZYGY_PROBE_LIMIT_DEFAULT,
              SYZYGY_PROBE_LIMIT_MAX);
  std::printf("feature done=1\n");
}

void NotLegalNow(const char* command) { std::printf("Error (command not legal now): %s\n", command); }
void UnknownCommand(const char* command) { std::printf("Error (unknown command): %s\n", command); }

// The game position was set or taken back: a running search is for another position and a
// pending ponder move may not be legal any more. Analysis restarts; any other search ends
// without a move and the engine waits for the GUI.
void PositionChanged(FrontEnd* engine, XBoardGame* game) {
  engine->stopped = 1;
  game->expected_move = 0;
  if (game->mode != XBOARD_MODE_ANALYZE) game->mode = XBOARD_MODE_WAIT;
}

bool Undo(FrontEnd* engine, XBoardGame* game) {
  if (game->position.halfmove_count <= 0) return false;
  PositionChanged(engine, game);
  UnsetMove(&game->position);
  return true;
}

void CommandUsermove(FrontEnd* engine, XBoardGame* game, const char* word) {
  if (word == nullptr) return;
  Position* pos = &game->position;
  const Move move = FindLegalMove(game, pos, TextToMove(word, pos));
  if (move == 0) {
    std::printf("Illegal move: %s\n", word);
    return;
  }
  if (HistoryRoom(pos) <= MAX_PLY + 1) {
    // The engine's reply must still fit behind it.
    std::printf("Illegal move (game too long): %s\n", word);
    return;
  }
  ClockStep(game, pos->side_to_move);
  if (game->searching && game->mode == XBOARD_MODE_PONDER && move == game->expected_move) {
    PonderHit(engine);
  } else {
    engine->stopped = 1;
    if (game->mode == XBOARD_MODE_PONDER) game->ponder_miss = 1;
  }
  game->expected_move = 0;
  if (game->mode != XBOARD_MODE_ANALYZE && !game->force) game->mode = XBOARD_MODE_THINK;
  SetMove(pos, move);
  // Analysis goes on through a drawn position: the GUI still shows it and may take moves back.
  if (ClaimDraw(game) && game->mode != XBOARD_MODE_ANALYZE) {
    game->mode = XBOARD_MODE_WAIT;
    engine->stopped = 1;
  }
}

void CommandNew(FrontEnd* engine, XBoardGame* game) {
  SetStartPosition(&game->position);
  game->expected_move = 0;
  game->mode = XBOARD_MODE_WAIT;
  engine->stopped = 1;
  StopClocks(game);
  game->force = 0;
  if (!game->searching) {
    ClearHistory(engine);  // a new game learns its own quiet moves
    SearchLimits& limits = engine->limits;
    limits.infinite = 0;
    limits.wtime = limits.btime = limits.winc = limits.binc = limits.movestogo = 0;
    limits.start_time = 0;
    limits.elapsed = limits.budget = limits.reserve = 0;
  }
  if (game->st_time == 0) {
    for (int c = 0; c < 2; ++c) {
      game->clock[c].time_left = game->control[c].base;
      game->clock[c].moves_left = game->control[c].moves_per_control;
    }
  }
  game->sd_depth = 0;
  game->hint[0] = '\0';
  game->fischerandom = 0;
  engine->fen_version = FEN_STANDARD;
}

void CommandLevel(XBoardGame* game, WordScanner* words) {
  long long mps = 0;
  int64_t base = 0;
  int64_t increment = 0;
  const char* a = words->Next();
  const char* b = a ? words->Next() : nullptr;
  const char* c = b ? words->Next() : nullptr;
  if (c == nullptr || !ReadInteger(a, 0, 1000000, &mps) || !ReadBaseMs(b, &base) ||
      !ReadSecondsMs(c, &increment)) {
    return;
  }
  game->st_time = 0;
  for (int colour = 0; colour < 2; ++colour) {
    game->control[colour].moves_per_control = static_cast<int32_t>(mps);
    game->control[colour].base = static_cast<int32_t>(base);
    game->control[colour].increment = static_cast<int32_t>(increment);
    game->clock[colour].time_left = static_cast<int32_t>(base);
    game->clock[colour].moves_left = static_cast<int32_t>(mps);
  }
}

void CommandSetboard(FrontEnd* engine, XBoardGame* game, WordScanner* words) {
  engine->stopped = 1;
  char fen[FEN_BUFFER_SIZE];
  size_t used = 0;
  bool fits = true;
  for (int field = 0; field < 6; ++field) {
    const char* word = words->Next();
    if (word == nullptr) break;
    const size_t len = std::strlen(word);
    if (used + len + 2 > sizeof fen) {
      fits = false;
      break;
    }
    std::memcpy(fen + used, word, len);
    used += len;
    fen[used++] = ' ';
  }
  fen[used] = '\0';
  int scratch_version = engine->fen_version;
  if (!fits || !ParseFen(&game->position, fen, &scratch_version)) {
    std::printf("tellusererror Illegal position\n");
    return;
  }
  PositionChanged(engine, game);
  // Move output follows the variant, whatever castling letters the GUI's FEN used.
  engine->fen_version = game->fischerandom ? FEN_ARENA : FEN_STANDARD;
}

// SyzygyPath and egtpath syzygy: the report goes out as comments, which a GUI keeps in its
// log without interrupting the user (it sends the path at every start).
void SetSyzygyPath(FrontEnd* engine, const char* path) {
  std::string report;
  ApplySyzygyPath(engine, path, &report);
  PrintReportLines("# SyzygyPath: ", report);
}

void CommandOption(FrontEnd* engine, XBoardGame* game, char* argument) {
  if (argument == nullptr || game->searching) return;
  char* equals = std::strchr(argument, '=');
  if (equals == nullptr) return;
  *equals = '\0';
  const char* name = argument;
  const char* value = equals + 1;
  long long mb = 0;
  if (std::strcmp(name, "Transposition_Table_MB") == 0) {
    if (ReadInteger(value, 1, MAX_TABLE_MB, &mb)) TTableAllocate(&engine->ttable, static_cast<int>(mb));
  } else if (std::strcmp(name, "Eval_Cache_MB") == 0) {
    if (ReadInteger(value, 1, MAX_TABLE_MB, &mb)) EvalCacheAllocate(&engine->eval_cache, static_cast<int>(mb));
  } else if (std::strcmp(name, "Pawn_Info_Cache_MB") == 0) {
    if (ReadInteger(value, 1, MAX_TABLE_MB, &mb)) PawnCacheAllocate(&engine->pawn_cache, static_cast<int>(mb));
  } else if (std::strcmp(name, "Reference_Mode") == 0) {
    long long v = 0;
    if (ReadInteger(value, -2147483648LL, 2147483647LL, &v)) {
      engine->strength.reference_mode = v != 0 ? 1 : 0;
      SelectStrengthEngine(engine);
    }
  } else if (std::strcmp(name, "UCI_LimitStrength") == 0) {
    long long v = 0;
    if (ReadInteger(value, -2147483648LL, 2147483647LL, &v)) {
      engine->strength.limit = v != 0 ? 1 : 0;
      SelectStrengthEngine(engine);
    }
  } else if (std::strcmp(name, "UCI_Elo") == 0) {
    long long v = 0;
    if (ReadInteger(value, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, &v)) engine->strength.elo = static_cast<int32_t>(v);
  } else if (std::strcmp(name, "EvalFile") == 0) {
    std::string path = value;
    while (!path.empty() && (path.back() == ' ' || path.back() == '\r')) path.pop_back();
    std::string message;
    if (SetEvalFile(engine, path, &message))
      std::printf("# EvalFile: %s\n", message.c_str());
    else
      std::printf("tellusererror EvalFile: %s\n", message.c_str());
  } else if (std::strcmp(name, "SyzygyPath") == 0) {
    SetSyzygyPath(engine, value);
  } else if (std::strcmp(name, "SyzygyProbeDepth") == 0) {
    long long v = 0;
    if (ReadInteger(value, 1, SYZYGY_PROBE_DEPTH_MAX, &v)) ApplySyzygyProbeDepth(engine, static_cast<int>(v));
  } else if (std::strcmp(name, "SyzygyProbeLimit") == 0) {
    long long v = 0;
    if (ReadInteger(value, 0, SYZYGY_PROBE_LIMIT_MAX, &v)) ApplySyzygyProbeLimit(engine, static_cast<int>(v));
  } else if (std::strcmp(name, "Syzygy50MoveRule") == 0) {
    long long v = 0;
    if (ReadInteger(value, -2147483648LL, 2147483647LL, &v)) ApplySyzygy50MoveRule(engine, v != 0);
  } else if (std::strcmp(name, "Debug") == 0) {
    if (!game->features_sent[FEATURE_DEBUG]) return;
    long long v = 0;
    engine->debug_mode = (ReadInteger(value, -2147483648LL, 2147483647LL, &v) && v != 0) ? 1 : 0;
    if (engine->debug_mode) std::printf("# Debug output enabled\n");
  }
}

void CommandMemory(FrontEnd* engine, XBoardGame* game, const char* argument) {
  long long mb = 0;
  if (game->searching || !ReadInteger(argument, 1, MAX_TABLE_MB, &mb)) return;
  TTableAllocate(&engine->ttable, mb <= 4 ? 1 : static_cast<int>(mb - 4));
  EvalCacheAllocate(&engine->eval_cache, DEFAULT_EVAL_CACHE_MB);
  PawnCacheAllocate(&engine->pawn_cache, DEFAULT_PAWN_CACHE_MB);
}

void CommandRejected(const char* name) {
  if (name == nullptr) return;
  for (const Feature& f : features) {
    if (f.essential && std::strcmp(f.name, name) == 0) {
      std::printf("# Feature \"%s\" is essential for ", f.name);
      std::printf("%s to work correctly.\n", ENGINE_NAME);
      return;
    }
  }
}

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

void HandleXBoardLine(FrontEnd* engine) {
  XBoardGame* game = Game(engine);
  WordScanner words{engine->input_line};
  const char* command = words.Next();
  if (command == nullptr || game == nullptr) return;

  if (Is(command, "protover")) {
    game->protover = 2;
    AnnounceFeatures(game);
  } else if (Is(command, "go")) {
    if (game->mode != XBOARD_MODE_WAIT) {
      NotLegalNow(command);
      return;
    }
    StartClock(game, game->position.side_to_move);
    game->force = 0;
    game->mode = XBOARD_MODE_THINK;
    engine->limits.infinite = 0;
  } else if (Is(command, "usermove")) {
    CommandUsermove(engine, game, words.Next());
  } else if (Is(command, "?")) {
    // Move now; while pondering or analysing there is no move to make.
    if (game->mode == XBOARD_MODE_THINK) engine->stopped = 1;
  } else if (Is(command, "quit")) {
    Quit(engine);
  } else if (Is(command, "ping")) {
    long long n = 0;
    if (!ReadInteger(words.Next(), -2147483648LL, 2147483647LL, &n)) return;
    if (game->searching && (game->mode == XBOARD_MODE_PONDER || game->mode == XBOARD_MODE_ANALYZE)) {
      std::printf("pong %d\n", static_cast<int>(n));
    } else {
      game->ping = static_cast<int32_t>(n);
      game->ping_pending = 1;
    }
  } else if (Is(command, "draw") || Is(command, "random") || Is(command, "bk") || Is(command, "computer") ||
             Is(command, "name") || Is(command, "rating") || Is(command, "accepted") || Is(command, ".")) {
    // Accepted without effect.
  } else if (Is(command, "variant")) {
    const char* name = words.Next();
    if (name == nullptr) return;
    if (Is(name, "fischerandom")) {
      game->fischerandom = 1;
      engine->fen_version = FEN_ARENA;
    } else if (Is(name, "normal")) {
      game->fischerandom = 0;
      engine->fen_version = FEN_STANDARD;
    }
  } else if (Is(command, "result") || Is(command, "exit")) {
    game->mode = XBOARD_MODE_WAIT;
    engine->stopped = 1;
  } else if (Is(command, "option")) {
    char* argument = words.Next();
    // A file name may hold blanks: EvalFile's and SyzygyPath's value is the rest of the line.
    if (argument != nullptr && (std::strncmp(argument, "EvalFile=", 9) == 0 || std::strncmp(argument, "SyzygyPath=", 11) == 0) &&
        *words.p != '\0')
      words.p[-1] = ' ';
    CommandOption(engine, game, argument);
  } else if (Is(command, "new")) {
    CommandNew(engine, game);
  } else if (Is(command, "force")) {
    game->mode = XBOARD_MODE_WAIT;
    engine->stopped = 1;
    StopClocks(game);
    game->force = 1;
  } else if (Is(command, "playother")) {
    if (game->mode != XBOARD_MODE_WAIT) {
      NotLegalNow(command);
      return;
    }
    StartClock(game, game->position.side_to_move);
    game->force = 0;
  } else if (Is(command, "white") || Is(command, "black") || Is(command, "time") || Is(command, "otim")) {
    UnknownCommand(command);
  } else if (Is(command, "level")) {
    CommandLevel(game, &words);
  } else if (Is(command, "st")) {
    int64_t ms = 0;
    if (ReadSecondsMs(words.Next(), &ms)) game->st_time = static_cast<int32_t>(ms);
  } else if (Is(command, "sd")) {
    long long depth = 0;
    if (ReadInteger(words.Next(), -2147483648LL, 2147483647LL, &depth) && depth > 0) {
      game->sd_depth = depth > 1000 ? 1000 : static_cast<int32_t>(depth);
    }
  } else if (Is(command, "nps")) {
    long long n = 0;
    if (ReadInteger(words.Next(), 0, 2147483647LL, &n)) {
      const long long nodes = n * (game->st_time / 1000);
      game->nps_nodes = nodes > 2147483647LL ? 2147483647 : static_cast<int32_t>(nodes);
    }
  } else if (Is(command, "setboard")) {
    CommandSetboard(engine, game, &words);
  } else if (Is(command, "hint")) {
    if (game->hint[0] != '\0') std::printf("Hint: %s\n", game->hint);
  } else if (Is(command, "undo")) {
    Undo(engine, game);
  } else if (Is(command, "remove")) {
    // Takes back a move pair; with fewer moves on record it takes back what there is.
    Undo(engine, game);
    Undo(engine, game);
  } else if (Is(command, "hard")) {
    game->hard = 1;
  } else if (Is(command, "easy")) {
    game->hard = 0;
    // Pondering off means now, not after the running ponder search.
    if (game->mode == XBOARD_MODE_PONDER) {
      engine->stopped = 1;
      game->expected_move = 0;
      game->mode = XBOARD_MODE_WAIT;
    }
  } else if (Is(command, "post")) {
    game->nopost = 0;
  } else if (Is(command, "nopost")) {
    game->nopost = 1;
  } else if (Is(command, "analyze")) {
    if (game->mode == XBOARD_MODE_THINK) {
      NotLegalNow(command);
      return;
    }
    if (game->mode == XBOARD_MODE_PONDER) engine->stopped = 1;
    game->expected_move = 0;
    game->mode = XBOARD_MODE_ANALYZE;
  } else if (Is(command, "memory")) {
    CommandMemory(engine, game, words.Next());
  } else if (Is(command, "cores")) {
    // As memory: not during a search, whose threads stay as they are.
    long long n = 0;
    if (!game->searching && ReadInteger(words.Next(), 1, MAX_THREADS, &n)) SetSearchThreads(engine, static_cast<int>(n));
  } else if (Is(command, "egtpath")) {
    // egtpath TYPE PATH, the path being the rest of the line; only Syzygy tables are read.
    const char* type = words.Next();
    if (type != nullptr && Is(type, "syzygy") && !game->searching) SetSyzygyPath(engine, words.p);
  } else if (Is(command, "rejected")) {
    CommandRejected(words.Next());
  } else if (!HandleDebugCommand(engine, command)) {
    UnknownCommand(command);
  }
}

Position* XBoardGamePosition(XBoardGame* game) { return game != nullptr ? &game->position : nullptr; }

void XBoardLoop(FrontEnd* engine, int have_first_line) {
  static XBoardGame game_record;
  XBoardGame* game = &game_record;
  if (xboard_ignore_interrupt) std::signal(SIGINT, SIG_IGN);
  ResetEngine(engine, PROTOCOL_XBOARD);
  AllocateTables(engine);
  std::memset(game, 0, sizeof *game);
  // Commands before the first "new" or "setboard" must not meet an empty board.
  SetStartPosition(&game->position);
  engine->xboard_game = game;

  if (!have_first_line) ReadLineOrQuit(engine);
  HandleXBoardLine(engine);
  if (game->protover != 2) {
    std::printf("Error (Zarn requires xboard version 2)\n");
    Quit(engine);
  }

  for (;;) {
    if (game->ping_pending) std::printf("pong %d\n", game->ping);
    game->ping = 0;
    game->ping_pending = 0;
    switch (game->mode) {
      case XBOARD_MODE_THINK:
        if (!RoomForGameMove(&game->position)) {
          game->mode = XBOARD_MODE_WAIT;
          break;
        }
        engine->pos = game->position;
        if (!RunSearch(engine, game, false, false)) game->mode = XBOARD_MODE_WAIT;
        break;
      case XBOARD_MODE_PONDER: {
        const Move expected = game->expected_move;
        if (!game->hard || HistoryRoom(&game->position) <= MAX_PLY + 1 ||
            FindLegalMove(game, &game->position, expected) == 0) {
          game->expected_move = 0;
          game->mode = XBOARD_MODE_WAIT;
          break;
        }
        engine->pos = game->position;
        SetMove(&engine->pos, expected);
        std::printf("Hint: %s\n", game->hint);
        if (!RunSearch(engine, game, true, false)) game->mode = XBOARD_MODE_WAIT;
        break;
      }
      case XBOARD_MODE_ANALYZE:
        engine->pos = game->position;
        if (!RoomForGameMove(&game->position) || !RunSearch(engine, game, false, true)) {
          // Nothing to analyse (mate, stalemate): stay in analysis for the next command.
          ReadLineOrQuit(engine);
          HandleXBoardLine(engine);
        }
        break;
      default:
        ReadLineOrQuit(engine);
        HandleXBoardLine(engine);
        break;
    }
  }
}

void XBoardReportIteration(FrontEnd* engine) {
  XBoardGame* game = Game(engine);
  const PvLine& line = engine->pv_lines[0];
  // A root the tables rank shows their score (a win not yet a mate: 28000 .. 29800).
  const int32_t score = ShownScore(engine, &line);
  std::printf("%3d %6d %10d %10lld ", line.depth, score, engine->limits.elapsed / 10,
              static_cast<long long>(SearchedNodes(engine)));
  const int magnitude = score < 0 ? -score : score;
  int limit = MAX_PLY;
  if (magnitude > MATE - 65) limit = MATE - magnitude;
  for (int i = 0; i < limit && i < MAX_PLY && line.moves[i] != 0; ++i) {
    PrintMove(stdout, line.moves[i], &engine->pos, engine->fen_version);
    std::putchar(' ');
  }
  std::putchar('\n');
  if (game != nullptr && game->mode == XBOARD_MODE_ANALYZE && line.moves[0] != 0) {
    MoveToText(game->hint, line.moves[0], &engine->pos, engine->fen_version);
  }
}

void XBoardReportBestMove(FrontEnd* engine, Move best, Move ponder) {
  XBoardGame* game = Game(engine);
  if (game == nullptr || game->mode != XBOARD_MODE_THINK || game->ponder_miss || game->force) return;
  Position* pos = &game->position;
  // The game may have moved on while the search ran; its result is then for another position.
  if (engine->pos.poskey != pos->poskey || engine->pos.side_to_move != pos->side_to_move) return;
  Move move = FindLegalMove(game, pos, best);
  if (move == 0 && CountLegalMoves(game, pos, &move) == 0) return;
  if (!RoomForGameMove(pos)) return;
  char text[8];
  MoveToText(text, move, pos, engine->fen_version);
  std::printf("move %s\n", text);
  ClockStep(game, pos->side_to_move);
  SetMove(pos, move);
  game->mode = XBOARD_MODE_WAIT;
  if (game->hard && ponder != 0 && move == best) {
    MoveToText(game->hint, ponder, pos, engine->fen_version);
    game->expected_move = ponder;
    game->mode = XBOARD_MODE_PONDER;
  }
}

void XBoardReportStatistics(FrontEnd* engine) {
  const SearchStats& s = engine->state.stats;
  auto pct = [](int64_t count, int64_t base) {
    return base != 0 ? static_cast<double>(count) * 100.0 / static_cast<double>(base) : 0.0;
  };
  auto ll = [](int64_t v) { return static_cast<long long>(v); };
  const int64_t n = s.nodes;
  std::printf("# Transposition Table: [Hits %lld (%.2f%%) | Moves %lld (%.2f%%) | IID calls: %lld (%.2f%%)]\n",
              ll(s.tt_hits), pct(s.tt_hits, n), ll(s.tt_moves), pct(s.tt_moves, n), ll(s.iid_calls),
              pct(s.iid_calls, n));
  std::printf("# Evaluation:          [Calls %lld | Cache hits %lld (%.2f%%)]\n", ll(s.eval_calls),
              ll(s.eval_cache_hits), pct(s.eval_cache_hits, s.eval_calls));
  std::printf("# Pawn evaluation:     [Calls %lld | Cache hits %lld (%.2f%%)]\n", ll(s.pawn_eval_calls),
              ll(s.pawn_cache_hits), pct(s.pawn_cache_hits, s.pawn_eval_calls));
  std::printf("# Null move:           [Tries %lld | Cutoffs %lld (%.2f%%)]\n", ll(s.null_tries),
              ll(s.null_cutoffs), pct(s.null_cutoffs, s.null_tries));
  std::printf("# Reductions:          [LMR %lld (%.2f%%) | Futility %lld (%.2f%%) | Razoring %lld (%.2f%%)]\n",
              ll(s.lmr_reductions), pct(s.lmr_reductions, n), ll(s.futility_prunes), pct(s.futility_prunes, n),
              ll(s.razor_prunes), pct(s.razor_prunes, n));
  std::printf("# Fail High:           [PV %lld (%.2f%%) | LMR %lld (%.2f%%)]\n", ll(s.pv_fail_highs),
              pct(s.pv_fail_highs, s.pv_zw_searches), ll(s.lmr_fail_highs), pct(s.lmr_fail_highs, s.lmr_reductions));
  std::printf("# Quiescence Nodes:    [%lld (%.2f%%)]\n", ll(s.qnodes), pct(s.qnodes, n));
}

namespace {

class XBoardSearchHost final : public SearchHost {
 public:
  void ReportIteration(Engine& engine) override { XBoardReportIteration(static_cast<FrontEnd*>(&engine)); }
  void ReportStatistics(Engine& engine) override { XBoardReportStatistics(static_cast<FrontEnd*>(&engine)); }
  void ReportBestMove(Engine& engine, Move best, Move ponder) override {
    XBoardReportBestMove(static_cast<FrontEnd*>(&engine), best, ponder);
  }
  void ReportTimeAllocation(Engine& engine) override { PrintTimeAllocation(engine, "#"); }
  void PollInput(Engine& engine) override {
    if (!InputWaiting()) return;
    FrontEnd* front_end = static_cast<FrontEnd*>(&engine);
    ReadLineOrQuit(front_end);
    HandleXBoardLine(front_end);
  }
  void WaitForCommand(Engine& engine) override {
    FrontEnd* front_end = static_cast<FrontEnd*>(&engine);
    ReadLineOrQuit(front_end);
    HandleXBoardLine(front_end);
  }
};

}  // namespace

SearchHost* XBoardHost() {
  static XBoardSearchHost host;
  return &host;
}
