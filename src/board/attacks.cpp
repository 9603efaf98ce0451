#include "board/attacks.h"

Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard pawn_attacks[64][2];
uint8_t square_line[64][64];
Bitboard line_attack_table[64][64][4];

namespace {

// Attack set along kind k from s when exactly the inner squares in empty are free: each ray
// runs on over empty squares and stops on (and includes) the first square that is not.
Bitboard WalkLine(int s, int k, Bitboard empty) {
  Bitboard attacks = 0;
  for (int step : {line_step[k], -line_step[k]}) {
    for (int t = StepSquare(s, step); t != NO_SQUARE; t = StepSquare(t, step)) {
      attacks |= SquareBit(t);
      if (!(empty & SquareBit(t))) break;
    }
  }
  return attacks;
}

// 10 x 12 mailbox: two border rows above and below, one border column each side.
int MailboxSquare(int cell) {
  const int row = cell / 10, col = cell % 10;
  if (row < 2 || row > 9 || col < 1 || col > 8) return NO_SQUARE;
  return (row - 2) * 8 + (col - 1);
}

Bitboard LeaperAttacks(int s, const int* offsets, int count) {
  const int cell = 21 + FileOf(s) + 10 * RankOf(s);
  Bitboard attacks = 0;
  for (int i = 0; i < count; ++i) {
    const int t = MailboxSquare(cell + offsets[i]);
    if (t != NO_SQUARE) attacks |= SquareBit(t);
  }
  return attacks;
}

}  // namespace

void InitAttackTables() {
  for (int s = 0; s < 64; ++s) {
    for (int t = 0; t < 64; ++t) square_line[s][t] = LINE_NONE;
    for (int k = 0; k < 4; ++k)
      for (int step : {line_step[k], -line_step[k]})
        for (int t = StepSquare(s, step); t != NO_SQUARE; t = StepSquare(t, step)) square_line[s][t] = static_cast<uint8_t>(k);
  }

  for (int s = 0; s < 64; ++s) {
    for (int k = 0; k < 4; ++k) {
      for (int h = 0; h < 64; ++h) line_attack_table[s][h][k] = 0;
      const Bitboard mask = line_masks[s][k];
      Bitboard empty = 0;
      do {
        line_attack_table[s][LineIndex(empty, line_magics[s][k])][k] = WalkLine(s, k, empty);
        empty = (empty - mask) & mask;
      } while (empty != 0);
    }
  }

  static constexpr int knight_offsets[8] = {8, -8, 12, -12, 19, -19, 21, -21};
  static constexpr int king_offsets[8] = {1, -1, 9, -9, 10, -10, 11, -11};
  static constexpr int white_pawn_offsets[2] = {9, 11};
  static constexpr int black_pawn_offsets[2] = {-9, -11};
  for (int s = 0; s < 64; ++s) {
    knight_attacks[s] = LeaperAttacks(s, knight_offsets, 8);
    king_attacks[s] = LeaperAttacks(s, king_offsets, 8);
    pawn_attacks[s][WHITE] = LeaperAttacks(s, white_pawn_offsets, 2);
    pawn_attacks[s][BLACK] = LeaperAttacks(s, black_pawn_offsets, 2);
  }
}
