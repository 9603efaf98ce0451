// Helpers of the tablebase tests: the shared tables beside the project, random positions of a
// material as piece placements (so that their symmetric twins can be built), and the values
// a position's moves give, probed one ply down.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "support/init.h"
#include "tablebase/material.h"
#include "tablebase/probe.h"
#include "tablebase/tables.h"

// The 3- and 4-piece tables every checkout finds at ../shared/syzygy.
inline std::string SharedTableDir() { return ZARN_TB_DIR; }

inline std::vector<std::string> SharedTableNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(SharedTableDir().c_str())) {
    while (const dirent* d = readdir(dir)) {
      const std::string name = d->d_name;
      if (name.size() > 5 && name.substr(name.size() - 5) == ".rtbw") names.push_back(name.substr(0, name.size() - 5));
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Loads the shared tables (once a process, as the tests of one process share them).
inline bool SharedTablesLoaded() {
  static const bool loaded = [] {
    InitEngineTablesOnce();
    return TablebaseInit(SharedTableDir()).tables > 0;
  }();
  if (loaded && TablebaseLargest() == 0) TablebaseInit(SharedTableDir());  // a test replaced them
  return loaded;
}

#define REQUIRE_SHARED_TABLES()                                                                         \
  do {                                                                                                  \
    if (!SharedTablesLoaded()) GTEST_SKIP() << "no Syzygy tables at " << SharedTableDir() << " (see README there)"; \
  } while (0)

// A position as its pieces: letters in FEN case with squares, side to move, en-passant square.
struct Placement {
  std::vector<std::pair<char, int>> pieces;
  int side = WHITE;
  int ep = NO_SQUARE;
};

inline std::string PlacementFen(const Placement& p) {
  char board[64];
  std::fill(board, board + 64, 0);
  for (const auto& [letter, sq] : p.pieces) board[sq] = letter;
  std::string fen;
  for (int r = 7; r >= 0; --r) {
    int empty = 0;
    for (int f = 0; f < 8; ++f) {
      const char ch = board[8 * r + f];
      if (!ch) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += ch;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (r) fen += '/';
  }
  fen += p.side == WHITE ? " w - " : " b - ";
  fen += p.ep == NO_SQUARE ? std::string("-") : std::string(square_name[p.ep]);
  return fen + " 0 1";
}

// The symmetric twins: files mirrored, ranks mirrored, the board transposed (the last two
// only keep the value without pawns), and the colours swapped.
enum class Twin { FILES, RANKS, TRANSPOSE, COLOURS };

inline Placement TwinOf(const Placement& p, Twin twin) {
  Placement t = p;
  auto move = [&](int sq) {
    switch (twin) {
      case Twin::FILES: return sq ^ 7;
      case Twin::RANKS: return sq ^ 56;
      case Twin::TRANSPOSE: return ((sq & 7) << 3) | (sq >> 3);
      case Twin::COLOURS: return sq ^ 56;
    }
    return sq;
  };
  for (auto& [letter, sq] : t.pieces) {
    sq = move(sq);
    if (twin == Twin::COLOURS)
      letter = std::isupper(static_cast<unsigned char>(letter)) ? static_cast<char>(std::tolower(letter))
                                                                : static_cast<char>(std::toupper(letter));
  }
  if (t.ep != NO_SQUARE) t.ep = move(t.ep);
  if (twin == Twin::COLOURS) t.side ^= 1;
  return t;
}

// A random legal position of material m (the side that is white in m plays white), with
// side_to_move, or a random side when side_to_move is -1.
inline Placement RandomPlacement(const Material& m, std::mt19937_64& rng, Position* pos, int side_to_move = -1) {
  static const char letters[2][7] = {{0, 'P', 'N', 'B', 'R', 'Q', 'K'}, {0, 'p', 'n', 'b', 'r', 'q', 'k'}};
  for (;;) {
    Placement p;
    bool used[64] = {};
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t <= KING; ++t)
        for (int i = 0; i < m.count[c][t]; ++i) {
          int sq;
          do sq = t == PAWN ? 8 + static_cast<int>(rng() % 48) : static_cast<int>(rng() % 64);
          while (used[sq]);
          used[sq] = true;
          p.pieces.emplace_back(letters[c][t], sq);
        }
    p.side = side_to_move >= 0 ? side_to_move : static_cast<int>(rng() & 1);
    int version = 0;
    if (ParseFen(pos, PlacementFen(p).c_str(), &version)) return p;
  }
}

inline bool SetPlacement(Position* pos, const Placement& p) {
  int version = 0;
  return ParseFen(pos, PlacementFen(p).c_str(), &version) != 0;
}

inline bool IsZeroingMove(const Position* pos, Move m) {
  (void)pos;  // en passant is a pawn move
  return MoveMoving(m) == PAWN || MoveCaptured(m) != 0;
}

inline std::vector<Move> AllMoves(Position* pos) {
  MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  std::vector<Move> moves;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) moves.push_back(e->move);
  return moves;
}

// The WDL value of the position after a move, for the side that made it: mates and
// stalemates from the rules, bare kings drawn, the rest probed (captures then land in smaller
// tables). A quiet move into a loss exactly 100 plies from its zeroing move makes a cursed
// win, as the clock then runs out first (and the same for losses).
inline bool MoverValue(Position* pos, bool zeroing, int* value) {
  const std::vector<Move> replies = AllMoves(pos);
  if (replies.empty()) return *value = pos->in_check ? WDL_WIN : WDL_DRAW, true;
  if (CountSquares(pos->occupied) == 2) return *value = WDL_DRAW, true;
  int wdl = 0;
  if (!ProbeWdl(pos, &wdl)) return false;
  *value = -wdl;
  if (!zeroing && (wdl == WDL_WIN || wdl == WDL_LOSS)) {
    int dtz = 0;
    if (!ProbeDtz(pos, &dtz)) return false;
    if (dtz == 100 || dtz == -100) *value /= 2;
  }
  return true;
}

// The best value the moves of pos give: what its WDL must be.
inline bool ValueFromMoves(Position* pos, int* best) {
  const std::vector<Move> moves = AllMoves(pos);
  if (moves.empty()) return *best = pos->in_check ? WDL_LOSS : WDL_DRAW, true;
  *best = -3;
  for (Move m : moves) {
    const bool zeroing = IsZeroingMove(pos, m);
    SetMove(pos, m);
    int v = 0;
    const bool ok = MoverValue(pos, zeroing, &v);
    UnsetMove(pos);
    if (!ok) return false;
    *best = std::max(*best, v);
  }
  return true;
}

// The DTZ one step of play gives a position of WDL value wdl (not a draw): over the moves
// that keep the value, the winner's shortest way to a zeroing move or mate, the loser's
// longest.
inline bool DtzFromMoves(Position* pos, int wdl, int* best) {
  const int zeroing_dtz = wdl == 2 ? 1 : wdl == 1 ? 101 : wdl == -1 ? -101 : -1;
  const std::vector<Move> moves = AllMoves(pos);
  if (moves.empty()) return *best = -1, pos->in_check;  // mated: the prober's convention
  *best = wdl > 0 ? 100000 : 0;
  for (Move m : moves) {
    const bool zeroing = IsZeroingMove(pos, m);
    SetMove(pos, m);
    int v = 0;
    bool ok = MoverValue(pos, true, &v);
    int candidate = 0;
    if (ok && v == wdl) {
      if (zeroing || AllMoves(pos).empty()) {
        candidate = zeroing_dtz;
      } else {
        int child = 0;
        ok = ProbeDtz(pos, &child);
        candidate = child < 0 ? 1 - child : -1 - child;
      }
      *best = std::min(*best, candidate);
    }
    UnsetMove(pos);
    if (!ok) return false;
  }
  return *best != 0 && *best != 100000;
}
