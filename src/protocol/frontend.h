// The engine as a front end holds it: the engine record plus what only the protocol needs.
#pragma once

#include <cstdint>
#include <string>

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
  XBoardGame* xboard_game;
};

// The one front end of the process, in static storage.
FrontEnd* CreateFrontEnd();
// ResetEngine, then the protocol's host and clock rule; no game record.
void ResetEngine(FrontEnd* engine, int protocol);

// The EvalFile option of both protocols: installs the network of the file at path ("<default>"
// or the embedded file's name: the built-in one). A file that cannot be read or is no network
// of this engine's shape leaves the network as it was. *message says what happened, for the GUI.
bool SetEvalFile(FrontEnd* engine, const std::string& path, std::string* message);
// Prints each '\n'-separated line of report after prefix ("info string NAME: " or "# NAME: ").
void PrintReportLines(const char* prefix, const std::string& report);
