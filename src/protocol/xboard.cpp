// The XBoard (CECP version 2) front end. The engine keeps its own clocks (feature time=0),
// so the game record carries both clocks and the time control, and every search is fed
// from them.
#include "protocol/xboard.h"

#include <poll.h>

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
#include "protocol/debug.h"
#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/movetext.h"
#include "protocol/options.h"
#include "protocol/output.h"
#include "protocol/search_thread.h"
#include "protocol/words.h"
#include "search/syzygy.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"

// Plays a game over text commands with a small state machine. XBoardLoop looks at the mode in the
// game record and either blocks for a line or copies the game position into engine->pos and
// searches it. HandleXBoardLine runs between searches and, through the host's PollInput, in the
// middle of them, so a command edits the record, sets a new mode and raises engine->stopped
// instead of starting a search itself. The loop acts on the new mode once Think returns.
// XBoardReportBestMove closes the circle by playing the result into the record and choosing
// between waiting and pondering.
bool xboard_ignore_interrupt = true;

namespace {

constexpr const char* ENGINE_NAME = "Zarn 0.9.2.2 XQ";

// A feature is announced as name=value. The essential flag matters when the GUI refuses the
// feature: CommandRejected then warns the user, and refusals of the others pass without a word.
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
// Index of "debug" in the features table, counted from 0. It must move with that entry, because
// CommandOption uses it to look up features_sent.
constexpr int FEATURE_DEBUG = 16;

// Clock values stay far inside int32 whatever the GUI sends (about 11 days).
constexpr int64_t MAX_CLOCK_MS = 1000000000;

XBoardGame* Game(FrontEnd* engine) { return engine->xboard_game; }

// The limit is symmetric because an overrun clock goes below zero and keeps its debt. Callers add
// in 64 bits first and narrow to int32 after the clamp.
int64_t ClampMs(int64_t v) {
  if (v > MAX_CLOCK_MS) return MAX_CLOCK_MS;
  if (v < -MAX_CLOCK_MS) return -MAX_CLOCK_MS;
  return v;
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
  int32_t minutes = 0;
  int32_t seconds = 0;
  if (colon != nullptr) {
    *colon = '\0';
    if (!WholeNumber(colon + 1, 0, 59, &seconds)) return false;
  }
  if (!WholeNumber(buffer, 0, MAX_CLOCK_MS / 60000, &minutes)) return false;
  *out = ClampMs(int64_t{minutes} * 60000 + int64_t{seconds} * 1000);
  return true;
}

// The legal move of pos that wanted is, or NO_MOVE. Generates into the game's own entry
// area, so it is safe while a search runs.
Move GameLegalMove(XBoardGame* game, Position* pos, Move wanted) {
  MoveList list;
  InitMoveList(&list, game->entries, pos);
  GenerateLegalMoves(&list);
  return FindLegalMove(&list, wanted);
}

// Also stores the first generated move in *first, or 0 when there is none, if first is not null.
// It overwrites the same entry area as FindLegalMove, so a list from either does not survive a
// call of the other.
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

// Moves-per-control step and running-clock step of one colour, for a move made at the moment
// now, then the clocks switch.
void ClockStep(XBoardGame* game, int colour, int64_t now) {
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

// Time used since clock_start is not charged to either side; the clocks keep the values of their
// last step.
void StopClocks(XBoardGame* game) {
  game->clock[WHITE].running = 0;
  game->clock[BLACK].running = 0;
}

void StartClock(XBoardGame* game, int colour) {
  game->clock[colour].running = 1;
  game->clock_start = ClockMs();
}

bool HasTimeControl(const XBoardGame* game) {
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
  // Positions from before the last capture or pawn move cannot recur, which hm_clock bounds. The
  // record may be shorter than that, since a FEN can set hm_clock without supplying the moves, so
  // halfmove_count keeps the index below from going negative.
  const int limit = pos->hm_clock < pos->halfmove_count ? pos->hm_clock : pos->halfmove_count;
  int repeats = 0;
  // Steps of two visit the positions with the same side to move. When both sides move a knight out
  // and back twice, the matches are at back = 4 and back = 8, and those two plus the present
  // position make three.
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
  limits.timed = game->st_time > 0 || HasTimeControl(game) ? 1 : 0;
  if (game->st_time > 0) {
    limits.movetime = game->st_time;
  } else if (HasTimeControl(game)) {
    // A clock at or below zero still gets the smallest budget, never an untimed search.
    limits.wtime = game->clock[WHITE].time_left > 0 ? game->clock[WHITE].time_left : 1;
    limits.btime = game->clock[BLACK].time_left > 0 ? game->clock[BLACK].time_left : 1;
    limits.winc = game->control[WHITE].increment;
    limits.binc = game->control[BLACK].increment;
    limits.movestogo = game->control[side].moves_per_control != 0 ? game->clock[side].moves_left : 0;
  }
}

void ReadLineOrQuit(FrontEnd* engine) {
  if (ReadInputLine(engine->input_line, sizeof engine->input_line) == 0) QuitEngine(engine);
}

// A command that ends the running search: its end is awaited before the next line is read.
void StopSearch(FrontEnd* engine, XBoardGame* game) {
  if (!game->searching) return;
  RequestStop(&engine->search_signals);
  engine->await_search = 1;
}

// The search thread's job.
void SearchJob(FrontEnd* engine) { engine->answer.result = Think(engine); }

// Reads and handles the GUI's lines while the search runs, until it has ended, a line has
// stopped it, or quit.
void ServeWhileSearching(FrontEnd* engine) {
  while (!engine->await_search && !engine->quit_requested) {
    pollfd fds[2] = {{0, POLLIN, 0}, {SearchDoneDescriptor(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;  // a signal
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    // Taken before the line is read: until then the check points still see it waiting.
    Game(engine)->input_arrived_at = InputArrivedAtOrAfter(&engine->search_signals, ClockMs());
    ReadLineOrQuit(engine);
    OutputLock lock;
    HandleXBoardLine(engine);
  }
}

// The search's answer, played when it is still wanted: the game thinks, and is where the
// search began; then the engine ponders on the reply when it may.
void PlayAnswer(FrontEnd* engine, XBoardGame* game, Move best, Move ponder) {
  if (game->mode != XBOARD_MODE_THINK || game->ponder_miss || game->force) return;
  Position* pos = &game->position;
  // The game may have moved on while the search ran; its result is then for another position.
  if (engine->pos.poskey != pos->poskey || engine->pos.side_to_move != pos->side_to_move) return;
  Move move = GameLegalMove(game, pos, best);
  if (move == NO_MOVE && CountLegalMoves(game, pos, &move) == 0) return;
  if (!RoomForGameMove(pos)) return;
  char text[8];
  MoveToText(text, move, pos, game->notation);
  std::printf("move %s\n", text);
  ClockStep(game, pos->side_to_move, ClockMs());
  SetMove(pos, move);
  game->mode = XBOARD_MODE_WAIT;
  if (game->hard && ponder != 0 && move == best) {
    MoveToText(game->hint, ponder, pos, game->notation);
    game->expected_move = ponder;
    game->mode = XBOARD_MODE_PONDER;
  }
}

// Runs one search of engine->pos from a zeroed search state on the search thread, serving
// the GUI meanwhile; then plays its move when it is still wanted. Returns Think's result.
int RunSearch(FrontEnd* engine, XBoardGame* game, bool ponder, bool infinite) {
  ResetSearchState(engine);
  FillSearchLimits(engine, game, engine->pos.side_to_move);
  engine->limits.infinite = infinite ? 1 : 0;
  engine->fen_version = game->notation;
  game->ponder_miss = 0;
  engine->pondering = ponder ? 1 : 0;
  engine->stopped = 0;
  game->searching = 1;
  if (CountLegalMoves(game, &engine->pos, nullptr) == 0) {
    // Think answers at once that there is nothing to search; no line is read meanwhile.
    engine->answer.result = Think(engine);
    engine->answer.given = 0;
  } else {
    StartSearch(engine, SearchJob);
    ServeWhileSearching(engine);
    if (engine->quit_requested) QuitEngine(engine);
    AwaitSearch(engine);
  }
  game->searching = 0;
  if (engine->answer.given) PlayAnswer(engine, game, engine->answer.best, engine->answer.ponder);
  ResetSearchState(engine);
  return engine->answer.result;
}

void AnnounceOption(const OptionSpec& o) {
  std::printf("feature option=\"%s ", o.xboard_name);
  switch (o.type) {
    case OptionType::BUTTON:
      std::printf("-button");
      break;
    case OptionType::CHECK:
      // The protocol writes a check box default as 0 or 1; GUIs refuse "false".
      std::printf("-check %d", o.default_value);
      break;
    case OptionType::SPIN:
      std::printf("-spin %d %d %d", o.default_value, o.min, o.max);
      break;
    case OptionType::COMBO:
      std::printf("-combo");
      for (const char* const* c = o.choices; *c != nullptr; ++c)
        std::printf("%s %s%s", c == o.choices ? "" : " ///", c == o.choices ? "*" : "", *c);
      break;
    case OptionType::STRING:
      std::printf("%s %s", o.flags & OPTION_FILE ? "-file" : o.flags & OPTION_PATH ? "-path" : "-string",
                  DefaultText(o));
      break;
  }
  std::printf("\"\n");
}

void AnnounceFeatures(XBoardGame* game) {
  std::printf("feature done=0\n");
  for (int i = 0; i < XBOARD_FEATURE_COUNT; ++i) {
    std::printf("feature %s=%s\n", features[i].name, features[i].value);
    game->features_sent[i] = 1;
  }
  for (const OptionSpec* o = OptionsBegin(); o != OptionsEnd(); ++o)
    if (o->flags & OPTION_XBOARD) AnnounceOption(*o);
  std::printf("feature done=1\n");
}

void NotLegalNow(const char* command) { std::printf("Error (command not legal now): %s\n", command); }
void UnknownCommand(const char* command) { std::printf("Error (unknown command): %s\n", command); }

// The game position was set or taken back: a running search is for another position and a
// pending ponder move may not be legal any more. Analysis restarts; any other search ends
// without a move and the engine waits for the GUI.
void PositionChanged(FrontEnd* engine, XBoardGame* game) {
  StopSearch(engine, game);
  game->expected_move = 0;
  if (game->mode != XBOARD_MODE_ANALYZE) game->mode = XBOARD_MODE_WAIT;
}

// Works on the game record and not on engine->pos, where a running search is still making and
// unmaking its own moves. Returns false, with nothing stopped, when the record holds no move.
bool Undo(FrontEnd* engine, XBoardGame* game) {
  if (game->position.halfmove_count <= 0) return false;
  PositionChanged(engine, game);
  UnsetMove(&game->position);
  return true;
}

void CommandUsermove(FrontEnd* engine, XBoardGame* game, const char* word) {
  if (word == nullptr) return;
  Position* pos = &game->position;
  const Move move = GameLegalMove(game, pos, TextToMove(word, pos));
  if (move == NO_MOVE) {
    std::printf("Illegal move: %s\n", word);
    return;
  }
  if (HistoryRoom(pos) <= MAX_PLY + 1) {
    // The engine's reply must still fit behind it.
    std::printf("Illegal move (game too long): %s\n", word);
    return;
  }
  // A move that comes during a search (while pondering) counts from the earliest moment it
  // can have come: the GUI's clock for the engine has run since then.
  ClockStep(game, pos->side_to_move, game->searching ? game->input_arrived_at : ClockMs());
  if (game->searching && game->mode == XBOARD_MODE_PONDER && move == game->expected_move) {
    RequestPonderHit(&engine->search_signals, ClockMs());
  } else {
    StopSearch(engine, game);
    if (game->mode == XBOARD_MODE_PONDER) game->ponder_miss = 1;
  }
  game->expected_move = 0;
  if (game->mode != XBOARD_MODE_ANALYZE && !game->force) game->mode = XBOARD_MODE_THINK;
  SetMove(pos, move);
  // Analysis goes on through a drawn position: the GUI still shows it and may take moves back.
  if (ClaimDraw(game) && game->mode != XBOARD_MODE_ANALYZE) {
    game->mode = XBOARD_MODE_WAIT;
    StopSearch(engine, game);
  }
}

void CommandNew(FrontEnd* engine, XBoardGame* game) {
  SetStartPosition(&game->position);
  game->expected_move = 0;
  game->mode = XBOARD_MODE_WAIT;
  StopSearch(engine, game);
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
  game->notation = FEN_STANDARD;
}

void CommandLevel(XBoardGame* game, Words* words) {
  int32_t mps = 0;
  int64_t base = 0;
  int64_t increment = 0;
  const char* a = words->Next();
  const char* b = a ? words->Next() : nullptr;
  const char* c = b ? words->Next() : nullptr;
  if (c == nullptr || !WholeNumber(a, 0, 1000000, &mps) || !ReadBaseMs(b, &base) ||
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

void CommandSetboard(FrontEnd* engine, XBoardGame* game, Words* words) {
  StopSearch(engine, game);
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
  int scratch_version = game->notation;
  FenError error = FEN_OK;
  if (!fits || !ParseFen(&game->position, fen, &scratch_version, &error)) {
    std::printf("tellusererror Illegal position\n");
    if (engine->debug_mode) {
      if (!fits) {
        std::printf("# setboard refused: longer than %d characters\n", FEN_BUFFER_SIZE - 2);
      } else {
        std::printf("# setboard refused: %s\n", FenErrorText(error));
      }
    }
    return;
  }
  PositionChanged(engine, game);
  // Move output follows the variant, whatever castling letters the GUI's FEN used.
  game->notation = game->fischerandom ? FEN_ARENA : FEN_STANDARD;
}

// option NAME=VALUE: numbers are whole words; a check box is on for any integer but 0.
void CommandOption(FrontEnd* engine, XBoardGame* game, char* argument) {
  // Options exist once announced.
  if (game->searching || !game->features_sent[FEATURE_DEBUG]) return;
  char* equals = std::strchr(argument, '=');
  if (equals == nullptr) return;
  *equals = '\0';
  const OptionSpec* option = FindXBoardOption(argument);
  if (option == nullptr || option->apply == nullptr) return;
  char* value = equals + 1;
  // Every value but a text is one word; a text (a file name) may hold blanks.
  if (option->type != OptionType::STRING) {
    char* blank = std::strchr(value, ' ');
    if (blank != nullptr) *blank = '\0';
  } else {
    TrimmedText(value);
  }
  OptionReport report;
  OptionValue v{0, value, &report};
  switch (option->type) {
    case OptionType::CHECK: {
      int32_t n = 0;
      if (WholeNumber(value, INT32_MIN, INT32_MAX, &n)) {
        v.number = n != 0 ? 1 : 0;
      } else if (!(option->flags & OPTION_XBOARD_UNREAD_IS_OFF)) {
        return;
      }
      break;
    }
    case OptionType::SPIN:
      if (!WholeNumber(value, option->min, option->max, &v.number)) return;
      break;
    case OptionType::BUTTON: case OptionType::COMBO: case OptionType::STRING:
      break;
  }
  option->apply(engine, v);
  if (!report.given) return;
  // A report of several lines (the tables a path holds, then every file skipped) goes out
  // line by line.
  const std::string prefix = std::string(report.ok ? "# " : "tellusererror ") + option->xboard_name + ": ";
  PrintReportLines(prefix.c_str(), report.text);
}

void CommandMemory(FrontEnd* engine, XBoardGame* game, const char* argument) {
  int32_t mb = 0;
  if (game->searching || !WholeNumber(argument, 1, 8192, &mb)) return;
  FitTablesToMemory(engine, mb);
  if (engine->debug_mode)
    std::printf("# memory %d: Transposition_Table_MB %d, Eval_Cache_MB %d, Pawn_Info_Cache_MB %d\n", mb,
                engine->ttable.size_mb, engine->eval_cache.size_mb, engine->pawn_cache.size_mb);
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
  Words words{engine->input_line};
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
  } else if (Is(command, "usermove")) {
    CommandUsermove(engine, game, words.Next());
  } else if (Is(command, "?")) {
    // Move now; while pondering or analysing there is no move to make.
    if (game->mode == XBOARD_MODE_THINK) StopSearch(engine, game);
  } else if (Is(command, "quit")) {
    engine->quit_requested = 1;
  } else if (Is(command, "ping")) {
    int32_t n = 0;
    if (!WholeNumber(words.Next(), INT32_MIN, INT32_MAX, &n)) return;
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
      game->notation = FEN_ARENA;
    } else if (Is(name, "normal")) {
      game->fischerandom = 0;
      game->notation = FEN_STANDARD;
    }
  } else if (Is(command, "result") || Is(command, "exit")) {
    game->mode = XBOARD_MODE_WAIT;
    StopSearch(engine, game);
  } else if (Is(command, "option")) {
    CommandOption(engine, game, words.Rest());
  } else if (Is(command, "new")) {
    CommandNew(engine, game);
  } else if (Is(command, "force")) {
    game->mode = XBOARD_MODE_WAIT;
    StopSearch(engine, game);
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
    int32_t depth = 0;
    if (WholeNumber(words.Next(), INT32_MIN, INT32_MAX, &depth) && depth > 0) {
      game->sd_depth = depth > 1000 ? 1000 : static_cast<int32_t>(depth);
    }
  } else if (Is(command, "nps")) {
    int32_t n = 0;
    if (WholeNumber(words.Next(), 0, INT32_MAX, &n)) {
      const long long nodes = static_cast<long long>(n) * (game->st_time / 1000);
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
      StopSearch(engine, game);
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
    if (game->mode == XBOARD_MODE_PONDER) StopSearch(engine, game);
    game->expected_move = 0;
    game->mode = XBOARD_MODE_ANALYZE;
  } else if (Is(command, "memory")) {
    CommandMemory(engine, game, words.Next());
  } else if (Is(command, "cores")) {
    // As memory: not during a search, whose threads stay as they are.
    int32_t n = 0;
    if (!game->searching && WholeNumber(words.Next(), 1, MAX_THREADS, &n)) SetSearchThreads(engine, n);
  } else if (Is(command, "egtpath")) {
    // egtpath TYPE PATH, the path being the rest of the line: SyzygyPath for Syzygy tables.
    const char* type = words.Next();
    if (type != nullptr && Is(type, "syzygy")) {
      std::string line = std::string("SyzygyPath=") + words.Rest();
      CommandOption(engine, game, line.data());
    }
  } else if (Is(command, "rejected")) {
    CommandRejected(words.Next());
  } else if (!HandleDebugCommand(engine, command, "#")) {
    UnknownCommand(command);
  }
}

// Lets the debug commands shared with the UCI side show the game position; on null they fall back
// to engine->pos.
Position* XBoardGamePosition(XBoardGame* game) { return game != nullptr ? &game->position : nullptr; }

void XBoardLoop(FrontEnd* engine, int have_first_line) {
  static XBoardGame game_record;
  XBoardGame* game = &game_record;
  if (xboard_ignore_interrupt) std::signal(SIGINT, SIG_IGN);
  ResetEngine(engine, PROTOCOL_XBOARD);
  engine->host = XBoardHost();
  // The engine keeps its own clock here, so the moment a move comes during a search matters.
  engine->search_signals.watch_input.store(true, std::memory_order_relaxed);
  AllocateTables(engine);
  std::memset(game, 0, sizeof *game);
  // Commands before the first "new" or "setboard" must not meet an empty board.
  SetStartPosition(&game->position);
  engine->xboard_game = game;
  engine->game_position = &game->position;
  game->notation = FEN_STANDARD;

  if (!have_first_line) ReadLineOrQuit(engine);
  HandleXBoardLine(engine);
  if (engine->quit_requested) QuitEngine(engine);
  if (game->protover != 2) {
    std::printf("Error (Zarn requires xboard version 2)\n");
    QuitEngine(engine);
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
            GameLegalMove(game, &game->position, expected) == NO_MOVE) {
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
    if (engine->quit_requested) QuitEngine(engine);
  }
}

int XBoardScore(int32_t score) {
  if (!IsMateScore(score)) return score;
  // The protocol's form of a mate in N moves, which GUIs show as #N: 100000 + N, and
  // -100000 - N for being mated.
  const int plies = score > 0 ? MATE - score : MATE + score;
  return score > 0 ? 100000 + (plies + 1) / 2 : -100000 - plies / 2;
}

void XBoardReportIteration(FrontEnd* engine) {
  XBoardGame* game = Game(engine);
  const PvLine& line = engine->pv_lines[0];
  // A root the tables rank shows their score (a win not yet a mate: 28000 .. 29800).
  std::printf("%3d %6d %10d %10lld ", line.depth, XBoardScore(ShownScore(engine, &line)), engine->limits.elapsed / 10,
              static_cast<long long>(SearchedNodes(engine)));
  const int magnitude = line.score < 0 ? -line.score : line.score;
  // A mate line holds as many moves as plies to the mate.
  int limit = MAX_PLY;
  if (IsMateScore(line.score)) limit = MATE - magnitude;
  for (int i = 0; i < limit && i < MAX_PLY && line.moves[i] != 0; ++i) {
    PrintMove(stdout, line.moves[i], &engine->pos, engine->fen_version);
    std::putchar(' ');
  }
  std::putchar('\n');
  if (game != nullptr && game->mode == XBOARD_MODE_ANALYZE && line.moves[0] != 0) {
    MoveToText(game->hint, line.moves[0], &engine->pos, engine->fen_version);
  }
}


namespace {

// The reports run on the search thread, under the output lock; they read and write the game
// record only where the front end's commands do so under the lock too (the mode, the hint).
class XBoardSearchHost final : public SearchHost {
 public:
  void ReportIteration(Engine& engine) override {
    FrontEnd* front_end = static_cast<FrontEnd*>(&engine);
    OutputLock lock;
    if (!front_end->answer.silenced) XBoardReportIteration(front_end);
  }
  void ReportStatistics(Engine& engine) override {
    OutputLock lock;
    if (!static_cast<FrontEnd*>(&engine)->answer.silenced) PrintStatistics(engine, "#");
  }
  // The move is played by the front end's loop once the search is over.
  void ReportBestMove(Engine& engine, Move best, Move ponder) override {
    FrontEnd* front_end = static_cast<FrontEnd*>(&engine);
    OutputLock lock;
    front_end->answer.given = 1;
    front_end->answer.best = best;
    front_end->answer.ponder = ponder;
  }
  void ReportTimeAllocation(Engine& engine) override {
    OutputLock lock;
    if (!static_cast<FrontEnd*>(&engine)->answer.silenced) PrintTimeAllocation(engine, "#");
  }
};

}  // namespace

// The host holds no data of its own, so one static object serves and the caller must not delete
// it.
SearchHost* XBoardHost() {
  static XBoardSearchHost host;
  return &host;
}
