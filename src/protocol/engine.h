// The one Engine record: everything the engine needs from start to exit.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/records.h"
#include "search/ttable.h"

struct XBoardGame;

inline constexpr int PROTOCOL_UCI = 1;
inline constexpr int PROTOCOL_XBOARD = 2;

// Every game the history holds fits on one line (4096 moves of at most six characters
// with their blanks); longer lines are dropped whole.
inline constexpr int INPUT_LINE_SIZE = 65536;

inline constexpr int DEFAULT_HASH_MB = 32;
inline constexpr int DEFAULT_EVAL_CACHE_MB = 3;
inline constexpr int DEFAULT_PAWN_CACHE_MB = 1;

struct SearchLimits {
  // Clock part: kept between searches under XBoard.
  uint8_t infinite;
  uint8_t timed;  // go gave a clock field or a move time, whatever its value
  int32_t wtime;
  int32_t btime;
  int32_t winc;
  int32_t binc;
  int32_t movestogo;
  int64_t start_time;  // monotonic ms
  int32_t elapsed;     // ms since start_time
  int32_t budget;      // ms, counted from start_time
  int32_t reserve;
  // Per-search part.
  int32_t mate;
  int32_t depth;
  int32_t nodes;
  int32_t movetime;
  uint8_t searchmoves;
};

struct Engine {
  Position pos;

  int32_t info_depth;
  int32_t multi_pv;
  int32_t fen_version;
  int32_t protocol;

  SearchLimits limits;
  SearchState state;
  PvLine pv_lines[PV_LINES];

  TTable ttable;
  EvalCache eval_cache;
  PawnCache pawn_cache;

  Move best_move;
  Move ponder_move;

  uint8_t debug_mode;
  uint8_t pondering;
  uint8_t stopped;
  // Set while a search runs, including the wait for stop/ponderhit after an infinite or
  // ponder search has ended by itself (Think and UciLoop set it; ResetSearchState clears
  // it). While it is set, commands that would change the position, the tables or the
  // search are ignored.
  uint8_t searching;

  // A line of INPUT_LINE_SIZE characters and its terminator.
  char input_line[INPUT_LINE_SIZE + 1];

  XBoardGame* xboard_game;
};

// The Engine is large; it lives in static storage, never on a stack.
Engine* CreateEngine();

void ResetEngine(Engine* engine, int protocol);
void ResetSearchState(Engine* engine);
// Allocates the three tables with the sizes in their records.
void AllocateTables(Engine* engine);
void FreeTables(Engine* engine);
// Start-up shared by every program entry: seed, tables, keys, LMR tables, unbuffered streams.
void InitProgram();
