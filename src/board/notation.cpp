// Coordinate move text. Output writes castling in the notation FEN_Version selects;
// input reads every notation at any time, so a GUI may mix them freely.
#include "board/notation.h"

#include <cstring>

#include "board/enpassant.h"
#include "core/bitops.h"

namespace {

// Promotion letters by piece type; index 0 is no promotion.
constexpr char PROMOTION_LETTER[8] = {' ', 'p', 'n', 'b', 'r', 'q', 'k', '?'};

inline char* CopySquare(char* text, int s) {
  const char* name = square_name[s >= 0 && s < NO_SQUARE ? s : NO_SQUARE];
  while (*name) *text++ = *name++;
  return text;
}

// The piece type of colour c on s, 0 when there is none; tested pawn to king.
inline int PieceOf(const Position* pos, int c, int s) {
  const Bitboard bit = SquareBit(s);
  for (int t = PAWN; t <= KING; ++t)
    if (pos->pieces[c][t] & bit) return t;
  return 0;
}

}  // namespace

void MoveToText(char* text, Move move, const Position* pos, int kind) {
  if (IsCastlingMove(move)) {
    const int c = move <= WHITE_OOO ? WHITE : BLACK;
    const int wing = (move == WHITE_OOO || move == BLACK_OOO) ? 1 : 0;
    if (kind == FEN_ARENA) {
      std::strcpy(text, wing ? "O-O-O" : "O-O");
      return;
    }
    const CastleSquares& cs = pos->castle_squares[c];
    const int home = c == WHITE ? E1 : E8;
    char* p = text;
    // King to destination is only unambiguous from the e-file: a Chess960 king elsewhere
    // may stand next to its destination. There it is written onto its rook, which
    // TextToMove reads back under every notation.
    if (kind == FEN_CHESS960 || cs.king_start != home) {
      p = CopySquare(p, cs.king_start);
      p = CopySquare(p, wing ? cs.rook_queenside : cs.rook_kingside);
    } else {
      p = CopySquare(p, home);
      p = CopySquare(p, castle_king_to[c][wing]);
    }
    *p = 0;
    return;
  }
  if (move == NULL_MOVE) {
    std::strcpy(text, "0000");
    return;
  }
  char* p = CopySquare(text, MoveFrom(move));
  p = CopySquare(p, MoveTo(move));
  const int promotion = MovePromotion(move);
  if (promotion) *p++ = PROMOTION_LETTER[promotion];
  *p = 0;
}

void PrintMove(FILE* stream, Move move, const Position* pos, int kind) {
  char text[8];
  MoveToText(text, move, pos, kind);
  std::fputs(text, stream);
}

Move TextToMove(const char* text, const Position* pos) {
  // A word ends at the end of the string or at a blank, so a word still followed by the
  // rest of its line reads the same. A carriage return stays part of the word, as it does
  // for every command word. Six characters are enough to tell every case apart.
  int length = 0;
  while (length < 6 && text[length] && text[length] != ' ' && text[length] != '\t' && text[length] != '\n') ++length;

  const int side = pos->side_to_move;
  if (length < 3) return NO_MOVE;
  if (length == 3) {
    if (std::strncmp(text, "O-O", 3) == 0 || std::strncmp(text, "0-0", 3) == 0)
      return static_cast<Move>(castle_bit[side][0]);
    return NO_MOVE;
  }
  if (length == 5 && (std::strncmp(text, "O-O-O", 5) == 0 || std::strncmp(text, "0-0-0", 5) == 0))
    return static_cast<Move>(castle_bit[side][1]);

  for (int i = 0; i < 4; ++i) {
    const char lo = i % 2 == 0 ? 'a' : '1';
    if (text[i] < lo || text[i] > lo + 7) return NO_MOVE;
  }
  const int from = (text[0] - 'a') + 8 * (text[1] - '1');
  const int to = (text[2] - 'a') + 8 * (text[3] - '1');

  const int moving = PieceOf(pos, side, from);
  if (!moving) return NO_MOVE;

  if (moving == KING) {
    const CastleSquares& cs = pos->castle_squares[side];
    if (from == cs.king_start) {
      if ((pos->castling_info & castle_bit[side][0]) && to == cs.rook_kingside)
        return static_cast<Move>(castle_bit[side][0]);
      if ((pos->castling_info & castle_bit[side][1]) && to == cs.rook_queenside)
        return static_cast<Move>(castle_bit[side][1]);
    }
    // The standard forms, read whatever the rights say; legality is the caller's test.
    const int home = side == WHITE ? E1 : E8;
    if (from == home && to == castle_king_to[side][0]) return static_cast<Move>(castle_bit[side][0]);
    if (from == home && to == castle_king_to[side][1]) return static_cast<Move>(castle_bit[side][1]);
  }

  if (pos->pieces[side][0] & SquareBit(to)) return NO_MOVE;
  const int captured = PieceOf(pos, side ^ 1, to);

  int promotion = 0;
  if (length >= 5) {
    switch (text[4]) {
      case 'n': promotion = KNIGHT; break;
      case 'b': promotion = BISHOP; break;
      case 'r': promotion = ROOK; break;
      case 'q': promotion = QUEEN; break;
      default: return NO_MOVE;
    }
  }

  Move move = MakeMove(from, to, moving, captured, promotion);
  // A double push carries the flag exactly when the generator would give it one.
  const int push = side == WHITE ? 8 : -8;
  if (moving == PAWN && to == from + 2 * push && IsEnPassantPossible(pos, from + push)) move |= EP_FLAG;
  return move;
}
