// The tablebase view of the root: every legal move ranked by the value it keeps, from DTZ
// where the tables have it (which lets the fifty-move rule count from the game's clock) and
// from WDL otherwise, and the score to report for the position.
#pragma once

#include <cstdint>

#include "board/position.h"

// Scores of proven results that are no mate yet. A tablebase win scores TB_WIN_SCORE minus
// its plies to the zeroing move (at least TB_WIN_MIN), a loss the negation; every mate
// score (from MATE - MAX_PLY = 29936 up) lies above them and every evaluation below.
// A win known only from WDL (no DTZ file) scores TB_WIN_MIN. Cursed wins and blessed losses
// (draws by the fifty-move rule) score +1 and -1, draws 0.
inline constexpr int32_t TB_WIN_SCORE = 29800;
inline constexpr int32_t TB_WIN_MIN = 28000;

// Ranks, best first. With the fifty-move rule on, a win counts as cursed when the next zeroing
// move could come after the clock reaches 100 (a ply is kept in hand, as files that count
// moves may give one ply too few), and a loss as blessed likewise.
inline constexpr int TB_RANK_WIN = 2;
inline constexpr int TB_RANK_CURSED_WIN = 1;
inline constexpr int TB_RANK_DRAW = 0;
inline constexpr int TB_RANK_BLESSED_LOSS = -1;
inline constexpr int TB_RANK_LOSS = -2;

struct TbRootMove {
  Move move;
  int rank;
  int dtz;        // plies to the zeroing move after this one, signed as the rank (0 for WDL ranking)
  int32_t score;  // the score this move keeps
};

struct TbRootResult {
  int count = 0;      // moves ranked; 0 when pos is not covered (then nothing else is set)
  int best_rank = 0;
  int32_t score = 0;  // the best move's score: the value to report
  bool used_dtz = false;
};

// Ranks every legal move of pos (at most capacity; MAX_MOVES always suffices) into moves,
// in generation order. rule50: whether the fifty-move rule holds (a cursed win is then no
// win), counted from pos->hm_clock. pos is restored on return. For the root only: it
// probes DTZ below every move.
TbRootResult RankRootMoves(Position* pos, bool rule50, TbRootMove* moves, int capacity);

// Moves the moves of best_rank to the front, keeping their order, and returns their number:
// the moves the search should choose from.
int KeepBestTbMoves(TbRootMove* moves, int count, int best_rank);
