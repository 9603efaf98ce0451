// The training record of tools/datagen and tools/nnue_train: one position in 32 bytes.
// Layout (little-endian, docs/training.md):
//   u64 occupancy      bit s set when a piece stands on square s (a1 = 0 ... h8 = 63)
//   u8  pieces[16]     a 4-bit code per occupied square in rising square order, the first
//                      square in the low nibble of byte 0: bit 3 the colour (1 black),
//                      bits 0-2 the type 1..6 (P N B R Q K) or 7 for a rook that still
//                      carries a castling right
//   u8  stm_ep         bit 7 the side to move (1 black), bits 0-6 the en-passant square or 64
//   u8  halfmove       fifty-move clock, at most 255
//   u16 fullmove
//   i16 score          the search's score in centipawns, from White's side
//   u8  result         the game's result from White's side: 0 loss, 1 draw, 2 win
//   u8  source         how the game's opening was made (datagen's OpeningKind)
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/position.h"

struct PackedBoard {
  uint64_t occupancy;
  uint8_t pieces[16];
  uint8_t stm_ep;
  uint8_t halfmove;
  uint16_t fullmove;
  int16_t score;
  uint8_t result;
  uint8_t source;
};
static_assert(sizeof(PackedBoard) == 32, "the record is 32 bytes on disk");

inline constexpr int PACKED_CASTLING_ROOK = 7;
inline constexpr int PACKED_NO_EP = 64;

inline int PackedSideToMove(const PackedBoard& b) { return b.stm_ep >> 7; }

// Calls f(square, colour, type) for every piece, a castling rook given as ROOK.
template <typename F>
inline void ForEachPackedPiece(const PackedBoard& b, F&& f) {
  uint64_t occ = b.occupancy;
  for (int i = 0; occ; ++i, occ &= occ - 1) {
    const int code = (b.pieces[i >> 1] >> ((i & 1) * 4)) & 15;
    const int type = code & 7;
    f(__builtin_ctzll(occ), code >> 3, type == PACKED_CASTLING_ROOK ? ROOK : type);
  }
}

// score is the side to move's; result White's (0, 1, 2).
inline PackedBoard PackPosition(const Position* pos, int score, int result, int source) {
  PackedBoard b{};
  b.occupancy = pos->occupied;
  uint64_t occ = pos->occupied;
  uint8_t castling_rook[64] = {};
  for (int i = 0; i < 4; ++i) {
    if (!(pos->castling_info & (1 << i))) continue;
    const CastleSquares& cs = pos->castle_squares[i / 2];
    castling_rook[i % 2 ? cs.rook_queenside : cs.rook_kingside] = 1;
  }
  for (int i = 0; occ; ++i, occ &= occ - 1) {
    const int s = __builtin_ctzll(occ);
    const int colour = (pos->pieces[BLACK][0] >> s) & 1;
    const int type = castling_rook[s] ? PACKED_CASTLING_ROOK : pos->board[s];
    b.pieces[i >> 1] |= static_cast<uint8_t>((colour << 3 | type) << ((i & 1) * 4));
  }
  const int ep = pos->ep_square == NO_SQUARE ? PACKED_NO_EP : pos->ep_square;
  b.stm_ep = static_cast<uint8_t>(pos->side_to_move << 7 | ep);
  b.halfmove = static_cast<uint8_t>(pos->hm_clock > 255 ? 255 : pos->hm_clock);
  b.fullmove = static_cast<uint16_t>(pos->movenumber > 65535 ? 65535 : pos->movenumber);
  const int white = pos->side_to_move == WHITE ? score : -score;
  b.score = static_cast<int16_t>(white > 32767 ? 32767 : white < -32767 ? -32767 : white);
  b.result = static_cast<uint8_t>(result);
  b.source = static_cast<uint8_t>(source);
  return b;
}

// A FEN of the record; castling rights are named by rook file letters, which every reader of
// Chess960 FENs (ours included) takes.
inline std::string PackedToFen(const PackedBoard& b) {
  int code_on[64];
  for (int& c : code_on) c = -1;
  uint64_t occ = b.occupancy;
  for (int i = 0; occ; ++i, occ &= occ - 1) code_on[__builtin_ctzll(occ)] = (b.pieces[i >> 1] >> ((i & 1) * 4)) & 15;
  static const char letters[] = " PNBRQKR";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = code_on[rank * 8 + file];
      if (code < 0) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char ch = letters[code & 7];
      fen += (code >> 3) ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += PackedSideToMove(b) ? " b " : " w ";
  std::string castling;
  for (int colour = 0; colour < 2; ++colour)
    for (int file = 7; file >= 0; --file)
      if (code_on[colour * 56 + file] == (colour << 3 | PACKED_CASTLING_ROOK))
        castling += static_cast<char>((colour ? 'a' : 'A') + file);
  fen += castling.empty() ? "-" : castling;
  const int ep = b.stm_ep & 127;
  if (ep == PACKED_NO_EP) {
    fen += " -";
  } else {
    fen += ' ';
    fen += static_cast<char>('a' + (ep & 7));
    fen += static_cast<char>('1' + (ep >> 3));
  }
  char clocks[32];
  std::snprintf(clocks, sizeof clocks, " %d %d", b.halfmove, b.fullmove);
  return fen + clocks;
}
