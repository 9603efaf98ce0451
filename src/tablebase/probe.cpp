// The tables store a value only where it is not decided by a capture: where the side to move
// has a capture at least as good, the stored value may be anything lower (which compresses
// better). The prober therefore tries the captures itself and takes the better of them and
// the table. Positions are stored without en-passant rights; an en-passant capture is tried
// the same way, with one more case: when it is the only legal move, the stored position is a
// stalemate or a mate and says nothing about the real one.
#include "tablebase/probe.h"

#include "movegen/movelist.h"

namespace {

inline bool IsEnPassant(const Position* pos, Move m) {
  return MoveMoving(m) == PAWN && MoveTo(m) == pos->ep_square && FileOf(MoveFrom(m)) != FileOf(MoveTo(m));
}
inline bool IsCapture(const Position* pos, Move m) { return MoveCaptured(m) != 0 || IsEnPassant(pos, m); }
inline bool IsZeroing(Move m) { return MoveMoving(m) == PAWN || MoveCaptured(m) != 0; }

// The DTZ of a position whose best move zeroes the clock at once.
inline int ZeroingDtz(int wdl) { return wdl == WDL_WIN ? 1 : wdl == WDL_CURSED_WIN ? 101 : wdl == WDL_LOSS ? -1 : -101; }

struct Moves {
  MoveEntry entries[MAX_MOVES];
  MoveList list;
  explicit Moves(Position* pos) {
    InitMoveList(&list, entries, pos);
    GenerateLegalMoves(&list);
  }
  const MoveEntry* begin() const { return list.begin; }
  const MoveEntry* end() const { return list.end; }
  int size() const { return list.count; }
};

// The value of a position reached by a capture (so without en-passant rights), searched over
// captures with the window alpha .. beta and then read from its table.
bool CaptureSearch(Position* pos, int alpha, int beta, int* value) {
  if (CountSquares(pos->occupied) == 2) {
    *value = WDL_DRAW;
    return true;
  }
  const Moves moves(pos);
  for (const MoveEntry& e : moves) {
    if (!MoveCaptured(e.move)) continue;
    SetMove(pos, e.move);
    int v = 0;
    const bool ok = CaptureSearch(pos, -beta, -alpha, &v);
    UnsetMove(pos);
    if (!ok) return false;
    if (-v > alpha) {
      alpha = -v;
      if (alpha >= beta) {
        *value = alpha;
        return true;
      }
    }
  }
  int stored = 0;
  if (ReadWdlTable(pos, &stored) != TableRead::OK) return false;
  *value = stored > alpha ? stored : alpha;
  return true;
}

// The WDL value of pos, and whether a move that zeroes the clock reaches it at once for a
// win (or is the only move).
bool ResolveWdl(Position* pos, int* wdl, bool* zeroing) {
  *zeroing = false;
  if (!TablebaseCovers(pos) || HistoryRoom(pos) < TB_PROBE_PLIES) return false;
  if (CountSquares(pos->occupied) == 2) {
    *wdl = WDL_DRAW;
    return true;
  }
  int best_capture = -3, best_ep = -3;
  bool other_moves = false;
  {
    const Moves moves(pos);
    for (const MoveEntry& e : moves) {
      const bool ep = IsEnPassant(pos, e.move);
      if (!ep) other_moves = true;
      if (!ep && !MoveCaptured(e.move)) continue;
      int& best = ep ? best_ep : best_capture;
      SetMove(pos, e.move);
      int v = 0;
      const bool ok = CaptureSearch(pos, WDL_LOSS, -best, &v);
      UnsetMove(pos);
      if (!ok) return false;
      if (-v > best) best = -v;
      if (best_capture == WDL_WIN) {
        *wdl = WDL_WIN;
        *zeroing = true;
        return true;
      }
    }
  }
  int stored = 0;
  if (ReadWdlTable(pos, &stored) != TableRead::OK) return false;
  if (best_ep > -3 && !other_moves) {
    *wdl = best_ep;
    *zeroing = true;
    return true;
  }
  const int best = best_capture > best_ep ? best_capture : best_ep;
  if (best >= stored) {
    *wdl = best;
    *zeroing = best > 0;
  } else {
    *wdl = stored;
  }
  return true;
}

bool IsMated(Position* pos) {
  if (!pos->in_check) return false;
  const Moves moves(pos);
  return moves.size() == 0;
}

}  // namespace

bool ProbeWdl(Position* pos, int* wdl) {
  bool zeroing = false;
  return ResolveWdl(pos, wdl, &zeroing);
}

bool ProbeDtz(Position* pos, int* dtz) {
  int wdl = 0;
  bool zeroing = false;
  if (!ResolveWdl(pos, &wdl, &zeroing)) return false;
  if (wdl == WDL_DRAW) {
    *dtz = 0;
    return true;
  }
  if (zeroing) {
    *dtz = ZeroingDtz(wdl);
    return true;
  }
  const Moves moves(pos);
  if (wdl > 0) {
    // A pawn move that keeps the win zeroes at once; the DTZ table need not say so.
    for (const MoveEntry& e : moves) {
      if (MoveMoving(e.move) != PAWN || IsCapture(pos, e.move)) continue;
      SetMove(pos, e.move);
      int v = 0;
      bool child_zeroing = false;
      const bool ok = ResolveWdl(pos, &v, &child_zeroing);
      UnsetMove(pos);
      if (!ok) return false;
      if (-v == wdl) {
        *dtz = ZeroingDtz(wdl);
        return true;
      }
    }
  }
  const TableRead read = ReadDtzTable(pos, wdl, dtz);
  if (read == TableRead::OK) return true;
  if (read != TableRead::OTHER_SIDE) return false;

  // The file holds the other side to move: one ply of search over the moves that keep the
  // material, whose positions it does hold. A winner takes the shortest way to the zeroing
  // move, a loser the longest.
  int best = wdl > 0 ? 0x7FFF : ZeroingDtz(wdl);
  for (const MoveEntry& e : moves) {
    if (IsZeroing(e.move)) continue;
    SetMove(pos, e.move);
    if (wdl > 0 && IsMated(pos)) {
      // Mate ends the count like a zeroing move.
      UnsetMove(pos);
      best = 1;
      continue;
    }
    int v = 0;
    const bool ok = ProbeDtz(pos, &v);
    UnsetMove(pos);
    if (!ok) return false;
    if (wdl > 0) {
      if (v < 0 && 1 - v < best) best = 1 - v;
    } else if (v > 0 && -1 - v < best) {
      best = -1 - v;
    }
  }
  if (best == 0x7FFF) return false;
  *dtz = best;
  return true;
}
