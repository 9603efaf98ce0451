// The engine as a front end holds it: the engine record plus what only the protocol needs.
#pragma once

#include <cstdint>
#include <string>

#include "search/control.h"
#include "search/engine.h"

struct XBoardGame;

inline constexpr int PROTOCOL_UCI = 1;
inline constexpr int PROTOCOL_XBOARD = 2;

// Every game the history holds fits on one line (4096 moves of at most six characters
// with their blanks); longer lines are dropped whole.
inline constexpr int INPUT_LINE_SIZE = 65536;

struct FrontEnd : Engine {
  int32_t protocol;
  // A line of INPUT_LINE_SIZE characters and its terminator.
  char input_line[INPUT_LINE_SIZE + 1];
  // The XBoard game record, null under UCI.
  XBoardGame* xboard_game;
  // The game as the GUI sees it, where the front end keeps one apart from the searched
  // position (XBoard); the debugging commands show it. Null under UCI.
  Position* game_position;

  // The search runs on a thread of its own (search_thread.h); the front end's thread reads
  // the input meanwhile and reaches the search only through these signals.
  SearchSignals search_signals;
  // Front end's thread: a search was handed over and its end not yet taken in. While it is
  // set, commands that would change the position, the tables or the search are refused.
  uint8_t search_pending;
  // The line just handled stopped the running search: its end is awaited before the next
  // line is read, as a GUI expects the answer to a stop before anything after it.
  uint8_t await_search;
  // The line just handled was quit.
  uint8_t quit_requested;
  // What the search's thread writes for the front end: under the output lock, or (result)
  // before the search ends. On a cache line of its own, apart from the front end's fields.
  struct alignas(64) Answer {
    uint8_t given;     // the search has printed (UCI) or recorded (XBoard) its answer
    uint8_t silenced;  // quitting: the search's reports print nothing more
    Move best;
    Move ponder;
    int32_t result;    // Think's
  } answer;
};

// The one front end of the process, in static storage.
FrontEnd* CreateFrontEnd();
// ResetEngine, then the protocol's clock rule; no game record. The loop sets its host.
void ResetEngine(FrontEnd* engine, int protocol);
// Hands the search job to the search thread (its signals cleared, answered unset).
void StartSearch(FrontEnd* engine, void (*job)(FrontEnd*));
// Waits for the running search's end and takes it in; nothing when none runs.
void AwaitSearch(FrontEnd* engine);
// quit and the end of input: a running search is stopped without another word and waited
// for, the threads end, the tables are freed and the process ends with status 0. Only on the
// front end's thread, without the output lock.
[[noreturn]] void QuitEngine(FrontEnd* engine);

// The EvalFile option of both protocols: installs the network of the file at path ("<default>"
// or the embedded file's name: the built-in one). A file that cannot be read or is no network
// of this engine's shape leaves the network as it was. *message says what happened, for the GUI.
bool SetEvalFile(FrontEnd* engine, const std::string& path, std::string* message);
// Prints each '\n'-separated line of report after prefix ("info string NAME: " or "# NAME: ").
void PrintReportLines(const char* prefix, const std::string& report);
