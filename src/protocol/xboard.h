// The XBoard (CECP version 2) front end: its loop, command handler, game record and reports.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "core/types.h"
#include "movegen/movelist.h"
#include "search/host.h"

struct FrontEnd;

inline constexpr int XBOARD_MODE_WAIT = 0;
inline constexpr int XBOARD_MODE_THINK = 1;
inline constexpr int XBOARD_MODE_PONDER = 2;
inline constexpr int XBOARD_MODE_ANALYZE = 3;

inline constexpr int XBOARD_FEATURE_COUNT = 21;
inline constexpr int XBOARD_HINT_SIZE = 6;

struct XBoardClock {
  int32_t time_left;   // ms
  int32_t moves_left;  // moves until the next time control
  uint8_t running;
};

struct XBoardControl {
  int32_t base;               // ms
  int32_t increment;          // ms
  int32_t moves_per_control;  // 0 = the whole game
};

struct XBoardGame {
  Position position;  // the game as the GUI sees it; the engine searches a copy
  XBoardClock clock[2];
  XBoardControl control[2];
  Move expected_move;  // the opponent move being pondered on, 0 when none
  int32_t ping;        // number of a pending ping, 0 when none
  int32_t mode;
  int32_t protover;
  int32_t st_time;  // ms per move from st, 0 when none
  int32_t nps_nodes;
  uint8_t force;
  uint8_t hard;
  uint8_t nopost;
  uint8_t ponder_miss;  // the running ponder search was for another move
  char hint[XBOARD_HINT_SIZE];
  uint8_t features_sent[XBOARD_FEATURE_COUNT];

  // Kept here rather than in SearchLimits, which every search starts from zero.
  int32_t sd_depth;     // depth limit from sd, 0 when none
  int64_t clock_start;  // ClockMs when the running clock last started
  int64_t input_arrived_at;  // earliest ClockMs of the line being handled during a search
  uint8_t searching;    // a search of this front end is running
  uint8_t ping_pending;  // a ping waits for its pong: "ping 0" is a ping too
  uint8_t fischerandom;
  // The castling notation of the game's moves (FEN_STANDARD or FEN_ARENA); a search copies it.
  int32_t notation;
  // Moves checked by commands that arrive during a search: never the search's own area.
  MoveEntry entries[MAX_MOVES];
};

// Whether XBoardLoop ignores the interrupt signal: true in zarn-xboard, whose GUI may interrupt
// its process group; the fuzz target clears it so that it can still be stopped.
extern bool xboard_ignore_interrupt;

// Runs the front end until quit or end of input. With have_first_line set, input_line
// already holds the GUI's first line (the entry read it to drop an "xboard" line).
[[noreturn]] void XBoardLoop(FrontEnd* engine, int have_first_line = 0);
// Handles engine->input_line, on the front end's thread, also while the search thread runs
// (game->searching): then a command that ends the search signals it and sets await_search.
void HandleXBoardLine(FrontEnd* engine);
// The game as the XBoard GUI sees it; printposition and legalmoves show it when set.
Position* XBoardGamePosition(XBoardGame* game);

// A search score as the thinking output writes it: centipawns, or 100000 + N for a mate in N
// moves and -100000 - N for being mated in N.
int XBoardScore(int32_t score);
void XBoardReportIteration(FrontEnd* engine);
// The search's host under XBoard: the thinking output, the debug lines, and the answer kept
// for the front end's loop, which plays it. Serves only engines that are FrontEnds.
SearchHost* XBoardHost();
