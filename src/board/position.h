// The position record with its incremental keys, sums and move history.
#pragma once

#include "board/attacks.h"
#include "core/types.h"

// Room for any real game plus a full-depth search on top of it.
inline constexpr int HISTORY_SIZE = 4096 + MAX_PLY;

// The pieces one move took off the board and put on it, for an evaluation that updates its
// sums from the changes alone. Castling takes two and puts two (in Chess960 a piece may come
// back to its own square); a capture with promotion takes two and puts one; a null move none.
// A piece is its colour times 8 plus its type.
struct DirtyPieces {
  uint8_t removed_count;
  uint8_t added_count;
  uint8_t removed_piece[2];
  uint8_t removed_square[2];
  uint8_t added_piece[2];
  uint8_t added_square[2];
};

inline constexpr uint8_t DirtyPiece(int c, int t) { return static_cast<uint8_t>(c << 3 | t); }

struct HistoryEntry {
  Move move;
  uint64_t poskey;
  uint64_t pawnkey;
  int32_t posq[2];
  int32_t hm_clock;
  int32_t ep_square;
  int32_t castling_info;
  uint8_t in_check;
  DirtyPieces dirty;  // what this move changed
};

struct CastleSquares {
  uint8_t rook_kingside;
  uint8_t rook_queenside;
  uint8_t king_start;
};

struct Position {
  Bitboard pieces[2][7];  // [c][0] all of colour c, [c][t] type t
  Bitboard occupied;
  uint64_t poskey;
  uint64_t pawnkey;
  uint8_t board[64];  // piece type per square, no colour
  uint8_t king_square[2];
  CastleSquares castle_squares[2];
  uint8_t in_check;
  int32_t material[2];
  int32_t posq[2];
  int32_t side_to_move;
  int32_t ep_square;
  int32_t castling_info;
  int32_t hm_clock;
  int32_t halfmove_count;
  int32_t movenumber;
  HistoryEntry history[HISTORY_SIZE];
};

// Piece-square table, read as pst[colour][type - 1][square]; a constant (board/pst.cpp).
struct PstTable {
  int32_t values[2][6][64];
  constexpr const int32_t (&operator[](int c) const)[6][64] { return values[c]; }
};
extern const PstTable pst;

// Zobrist keys, drawn once by InitZobristKeys.
extern uint64_t zobrist_side;
extern uint64_t zobrist_ep;
extern uint64_t zobrist_castling[16];
extern uint64_t zobrist_piece[2][6][64];

// The seed of the engine's keys. Table indices and replacements follow the keys, so fixed
// keys make the same commands from a fresh start search the same trees ("BENCH").
inline constexpr uint64_t ZOBRIST_SEED = 0x42454E4348ull;

void RandomSeed();
// Fixed seed for reproducible tests and tools; replaces the clock readings of RandomSeed.
void RandomSeedFixed(uint64_t seed);
uint64_t RandomNext();
void InitZobristKeys();

// The pieces of colour c that attack s, with the position's pieces as blockers.
inline Bitboard AttackersTo(int c, int s, const Position* pos) {
  const Bitboard* own = pos->pieces[c];
  const Bitboard occ = pos->occupied;
  return (knight_attacks[s] & own[KNIGHT]) | (king_attacks[s] & own[KING]) | (pawn_attacks[s][c ^ 1] & own[PAWN]) |
         (RookAttacks(s, occ) & (own[ROOK] | own[QUEEN])) | (BishopAttacks(s, occ) & (own[BISHOP] | own[QUEEN]));
}
[[gnu::pure]] uint64_t CalculatePositionKey(const Position* pos);
[[gnu::pure]] uint64_t CalculatePawnKey(const Position* pos);
int32_t CalculateMaterial(const Position* pos, int c);
int32_t CalculatePosq(const Position* pos, int c);
void SetStartPosition(Position* pos);
// Empties the whole history, as every setup does.
void ClearHistory(Position* pos);

// Plays m (NULL_MOVE, a castling value, or a legal normal move). Ends the process with a
// diagnostic when the mover's king is left attacked, a key differs from its recomputation (in
// builds with the key checks), the history is full, or m is no move word at all.
void SetMove(Position* pos, Move m);
// Takes back the last move made.
void UnsetMove(Position* pos);
int AssertNotInCheck(Position* pos, Move m);

// Number of history entries still free; game-move feeders keep at least MAX_PLY free.
inline int HistoryRoom(const Position* pos) { return HISTORY_SIZE - pos->halfmove_count; }
