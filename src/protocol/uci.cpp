#include "protocol/uci.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "movegen/perft.h"
#include "protocol/debug.h"
#include "protocol/frontend.h"
#include "protocol/input.h"
#include "protocol/movetext.h"
#include "protocol/options.h"
#include "protocol/output.h"
#include "protocol/reports.h"
#include "protocol/words.h"
#include "search/think.h"

namespace {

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

bool ListContains(const MoveList* list, Move m) {
  for (const MoveEntry* e = list->begin; e != list->end; ++e)
    if (e->move == m) return true;
  return false;
}

// The legal move of the engine's position that text names, or NO_MOVE.
Move LegalMoveFromText(FrontEnd* engine, const char* text, const MoveList* legal) {
  return FindLegalMove(legal, TextToMove(text, &engine->pos));
}

// A root list filled by searchmoves belongs to the position it was read for.
void ForgetSearchMoves(FrontEnd* engine) { engine->limits.searchmoves = 0; }

// position ... moves: plays every word that names a legal move, and stops at the first
// that does not or when the history would keep fewer than MAX_PLY entries for a search.
void PlayMoves(FrontEnd* engine, Words* words) {
  Position* pos = &engine->pos;
  ForgetSearchMoves(engine);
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
bool SetFenPosition(FrontEnd* engine, Words* words, char** next) {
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
  ForgetSearchMoves(engine);
  *next = word;
  return true;
}

// go searchmoves: the root list holds each named legal move once, in the order given.
void FillSearchMoves(FrontEnd* engine, Words* words) {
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
  const int32_t v = LeadingNumber(word);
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
    case KW_DEPTH:
      limits->depth = v > MAX_PLY ? MAX_PLY : v;
      if (v == 0) Refused(engine, "go: depth %s reads as 0: no depth limit", word);
      break;
    case KW_NODES:
      limits->nodes = v > 0 ? v : 0;  // 0 or below: no node limit
      if (v <= 0) Refused(engine, "go: nodes %s is not above 0: no node limit", word);
      break;
    default: break;
  }
}

// A check option's value: 1 for "true", 0 for "false" (in any case), -1 for anything else.
int CheckValue(const char* value) {
  if (SameWord(value, "true")) return 1;
  if (SameWord(value, "false")) return 0;
  return -1;
}

// What setting an option has to tell the GUI, always (not only under debug): a GUI shows it.
// A report of several lines (the tables a path holds, then every file skipped) goes out line
// by line.
void Report(const OptionSpec* option, const OptionReport& report) {
  if (!report.given) return;
  const std::string prefix = std::string("info string ") + option->name + ": " + (report.ok ? "" : "error: ");
  PrintReportLines(prefix.c_str(), report.text);
}

// The option that name, and for a name of two words (Move Overhead) also the next word,
// names, without regard to case as the protocol has it; the second word is then taken.
const OptionSpec* LookUpOption(const char* name, Words* words) {
  for (const OptionSpec* o = OptionsBegin(); o != OptionsEnd(); ++o) {
    if (!(o->flags & OPTION_UCI)) continue;
    const char* blank = std::strchr(o->name, ' ');
    if (blank == nullptr) {
      if (SameWord(o->name, name)) return o;
    } else if (std::strlen(name) == static_cast<size_t>(blank - o->name) &&
               SameText(o->name, name, static_cast<size_t>(blank - o->name)) && words->NextIs(blank + 1, true)) {
      words->Next();
      return o;
    }
  }
  return nullptr;
}

// setoption name NAME [value VALUE]. Returns true when the scan goes on after it.
bool SetOption(FrontEnd* engine, Words* words) {
  words->Next();  // "name", not checked
  const char* name = words->Next();
  if (name == nullptr) {
    Refused(engine, "setoption: no option name");
    return false;
  }
  const OptionSpec* option = LookUpOption(name, words);
  if (option == nullptr) {
    Refused(engine, "setoption: unknown option %s", name);
    return false;
  }
  // A button takes no words: the scan goes on after its name.
  if (option->type == OptionType::BUTTON) {
    OptionReport report;
    option->apply(engine, OptionValue{0, "", &report});
    return true;
  }
  // "value" is no keyword, so "value true" ends the line, without a word of complaint.
  if (option->flags & OPTION_UCI_NO_VALUE) return !words->NextIs("value");
  // An option without effect ends the line at once.
  if (option->apply == nullptr) return false;
  words->Next();  // "value", not checked
  if (option->type == OptionType::STRING) {
    // A path may hold blanks: the value is the rest of the line.
    OptionReport report;
    option->apply(engine, OptionValue{0, TrimmedText(words->Rest()), &report});
    Report(option, report);
    return false;
  }
  const char* value = words->Next();
  if (value == nullptr) {
    Refused(engine, "setoption: %s needs a value", option->name);
    return false;
  }
  OptionReport report;
  OptionValue v{0, value, &report};
  if (option->type == OptionType::CHECK) {
    v.number = CheckValue(value);
    if (v.number < 0) {
      Refused(engine, "setoption: %s value %s is neither true nor false", option->name, value);
      return true;
    }
  } else if (option->type == OptionType::SPIN) {
    v.number = LeadingNumber(value);
    if (!(option->flags & OPTION_ANY_NUMBER) && (v.number < option->min || v.number > option->max)) {
      Refused(engine, "setoption: %s value %s is outside %d to %d", option->name, value, option->min, option->max);
      return false;
    }
  }
  option->apply(engine, v);
  Report(option, report);
  return true;
}

// go perft N: the leaf count below each root move in generation order, a blank line and the
// total, as GUIs and testers use it to check a move generator. It replaces the search: the
// engine stays idle and the rest of the line is ignored.
void RunPerft(FrontEnd* engine, const char* word) {
  const int32_t depth = word != nullptr ? LeadingNumber(word) : 0;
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

// The search thread's job: Think answers with its bestmove; without a legal move the job
// answers itself.
void SearchJob(FrontEnd* engine) {
  engine->searching = 1;
  if (Think(engine) == 0) {
    {
      OutputLock lock;
      if (!engine->answer.silenced) std::printf("info string Error: No legal moves\n");
    }
    // Even without a move, an infinite or ponder search answers only after stop or ponderhit.
    if (engine->limits.infinite || engine->pondering) {
      engine->searching = 1;
      engine->stopped = 0;
      WaitForStopOrPonderHit(engine);
    }
    OutputLock lock;
    engine->answer.given = 1;
    if (!engine->answer.silenced) std::printf("bestmove (none)\n");
  }
  // The readiness questions that came after the search's last check point.
  {
    OutputLock lock;
    const int32_t ready = TakeReadyRequests(&engine->search_signals);
    for (int i = 0; i < ready && !engine->answer.silenced; ++i) std::printf("readyok\n");
  }
  ResetSearchState(engine);
}

// A search that has answered is put away before the next line: its thread may still be
// leaving Think, and the GUI's next command is for the engine at rest.
void TakeInAnsweredSearch(FrontEnd* engine) {
  if (!engine->search_pending) return;
  bool answered = false;
  {
    OutputLock lock;
    answered = engine->answer.given;
  }
  if (answered) AwaitSearch(engine);
}

}  // namespace

void PrintUciAnnouncement() {
  std::printf("id name Zarn %s\n", "0.9.2.2 XQ");
  std::printf("id author Anselm Broek\n");
  for (const OptionSpec* o = OptionsBegin(); o != OptionsEnd(); ++o) {
    if (!(o->flags & OPTION_UCI)) continue;
    std::printf("option name %s type ", o->name);
    switch (o->type) {
      case OptionType::BUTTON:
        std::printf("button\n");
        break;
      case OptionType::CHECK:
        std::printf("check default %s\n", o->default_value ? "true" : "false");
        break;
      case OptionType::SPIN:
        std::printf("spin default %d min %d max %d\n", o->default_value, o->min, o->max);
        break;
      case OptionType::COMBO:
        std::printf("combo ");
        for (const char* const* c = o->choices; *c != nullptr; ++c) std::printf("var %s ", *c);
        std::printf("default %s\n", o->choices[0]);
        break;
      case OptionType::STRING:
        std::printf("string default %s\n", DefaultText(*o)[0] != '\0' ? DefaultText(*o) : "<empty>");
        break;
    }
  }
  std::printf("uciok\n");
}

// quit and the end of input: an isready before them is still answered (by the search's end
// when it has answered already).
[[noreturn]] static void Quit(FrontEnd* engine) {
  bool answered = false;
  if (engine->search_pending) {
    OutputLock lock;
    answered = engine->answer.given;
    const int32_t ready = answered ? 0 : TakeReadyRequests(&engine->search_signals);
    for (int i = 0; i < ready; ++i) std::printf("readyok\n");
  }
  if (answered) AwaitSearch(engine);
  QuitEngine(engine);
}

// Reads the next line into engine->input_line; end of input acts as quit.
static void ReadUciLineOrQuit(FrontEnd* engine) {
  const int got = ReadInputLine(engine->input_line, sizeof engine->input_line);
  if (got == 0) Quit(engine);
  if (got == LINE_DROPPED) {
    OutputLock lock;
    Refused(engine, "line dropped: longer than %d characters", INPUT_LINE_SIZE);
  }
}

void UciLoop(FrontEnd* engine) {
  PrintUciAnnouncement();
  ResetEngine(engine, PROTOCOL_UCI);
  engine->host = UciHost();
  AllocateTables(engine);
  for (;;) {
    ReadUciLineOrQuit(engine);
    TakeInAnsweredSearch(engine);
    {
      OutputLock lock;
      HandleUciLine(engine);
    }
    if (engine->quit_requested) Quit(engine);
    if (engine->await_search) AwaitSearch(engine);
    if (!engine->search_pending && !engine->stopped) StartSearch(engine, SearchJob);
  }
}

void HandleUciLine(FrontEnd* engine) {
  Words words{engine->input_line};
  char* word = words.Next();
  // The words after register (a name, a code, "later") are no commands.
  bool registering = false;
  while (word != nullptr) {
    const int k = LookUpKeyword(word);
    if (k == KW_COUNT) {
      if (!HandleDebugCommand(engine, word, "info string") && !registering) Refused(engine, "unknown command: %s", word);
      return;
    }
    if (engine->search_pending && ChangesSearch(k)) {
      Refused(engine, "%s ignored: a search is running", word);
      return;
    }
    switch (k) {
      case KW_ISREADY:
        // During a search the search answers, between its own lines; once it has answered
        // with its move, the front end does.
        if (engine->search_pending && !engine->answer.given) {
          RequestReady(&engine->search_signals);
        } else {
          std::printf("readyok\n");
        }
        return;
      case KW_PONDERHIT:
        // Only a ponder search turns into a timed one; the search's thread takes it up.
        if (engine->search_pending) {
          RequestPonderHit(&engine->search_signals, ClockMs());
        } else {
          engine->pondering = 0;
        }
        return;
      case KW_STOP:
        if (engine->search_pending) {
          RequestStop(&engine->search_signals);
          engine->await_search = 1;
        } else {
          engine->stopped = 1;
        }
        return;
      case KW_SETOPTION:
        if (!SetOption(engine, &words)) return;
        break;
      case KW_UCINEWGAME:
        ClearTables(engine);
        ResetSearchState(engine);
        return;
      case KW_POSITION:
        if (words.AtEnd()) {
          Refused(engine, "position: startpos or fen needed; the position is unchanged");
          return;
        }
        break;
      case KW_REGISTER:
        registering = true;
        break;
      case KW_STARTPOS:
        SetStartPosition(&engine->pos);
        ForgetSearchMoves(engine);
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
        const char* value = words.Next();
        SetDebugMode(engine, value != nullptr && value[0] == 'o' && value[1] == 'n');
        if (value == nullptr) return;
        break;
      }
      case KW_QUIT:
        engine->quit_requested = 1;
        return;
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
