// Shared numbering of squares, colours and pieces, the Move word and the fixed tables.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;
using Move = uint32_t;

// Squares: rank * 8 + file, a1 = 0, h8 = 63.
enum : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
  NO_SQUARE
};

inline constexpr int WHITE = 0;
inline constexpr int BLACK = 1;

inline constexpr int NO_PIECE = 0;
inline constexpr int PAWN = 1;
inline constexpr int KNIGHT = 2;
inline constexpr int BISHOP = 3;
inline constexpr int ROOK = 4;
inline constexpr int QUEEN = 5;
inline constexpr int KING = 6;

inline constexpr int MATE = 30000;
inline constexpr int MAX_PLY = 64;

// Special Move values. A normal move always has a moving type in bits 15-17,
// so it is at least 0x8000 and never collides with these.
inline constexpr Move NULL_MOVE = 0;
inline constexpr Move WHITE_OO = 1;
inline constexpr Move WHITE_OOO = 2;
inline constexpr Move BLACK_OO = 4;
inline constexpr Move BLACK_OOO = 8;
inline constexpr Move NO_MOVE = 0x80000000u;
inline constexpr Move EP_FLAG = 0x200000u;

inline constexpr int FileOf(int s) { return s & 7; }
inline constexpr int RankOf(int s) { return s >> 3; }
inline constexpr Bitboard SquareBit(int s) { return Bitboard{1} << s; }

inline constexpr int MoveTo(Move m) { return static_cast<int>(m & 63); }
inline constexpr int MoveFrom(Move m) { return static_cast<int>((m >> 6) & 63); }
inline constexpr int MoveCaptured(Move m) { return static_cast<int>((m >> 12) & 7); }
inline constexpr int MoveMoving(Move m) { return static_cast<int>((m >> 15) & 7); }
inline constexpr int MovePromotion(Move m) { return static_cast<int>((m >> 18) & 7); }
inline constexpr bool MoveHasEpFlag(Move m) { return (m & EP_FLAG) != 0; }
inline constexpr bool IsCastlingMove(Move m) { return m == WHITE_OO || m == WHITE_OOO || m == BLACK_OO || m == BLACK_OOO; }

inline constexpr Move MakeMove(int from, int to, int moving, int captured = 0, int promotion = 0) {
  return static_cast<Move>(to) | static_cast<Move>(from) << 6 | static_cast<Move>(captured) << 12 |
         static_cast<Move>(moving) << 15 | static_cast<Move>(promotion) << 18;
}

inline constexpr int piece_value[7] = {0, 100, 310, 315, 520, 950, 30000};
inline constexpr int pawn_behind[2] = {-8, 8};
// [colour][wing], wing 0 = king side, 1 = queen side.
inline constexpr int castle_bit[2][2] = {{1, 2}, {4, 8}};
inline constexpr int castle_king_to[2][2] = {{G1, C1}, {G8, C8}};
inline constexpr int castle_rook_to[2][2] = {{F1, D1}, {F8, D8}};

extern const char* const square_name[65];
