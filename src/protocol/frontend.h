// The engine as a front end holds it: the engine record plus what only the protocol needs.
#pragma once

#include <cstdint>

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
};

// The one front end of the process, in static storage.
FrontEnd* CreateFrontEnd();
// ResetEngine, then the protocol's clock rule; no game record. The loop sets its host.
void ResetEngine(FrontEnd* engine, int protocol);
// A ponder search becomes a timed one: the time pondered is added to its budget. Anything
// else ignores it.
void PonderHit(FrontEnd* engine);
// Ends the helper threads, frees the tables and ends the process with status 0.
[[noreturn]] void QuitEngine(FrontEnd* engine);
