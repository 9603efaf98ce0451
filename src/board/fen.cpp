// FEN input. The castling field is read in the classical, X-FEN and Chess960 (file letter)
// notations at once. Input that would put an impossible or unplayable position in front of the
// rest of the engine is rejected whole and the previous position kept.
#include "board/fen.h"

#include <cstddef>
#include <cstring>

#include "board/enpassant.h"

namespace {

inline bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Splits text into at most six fields; a word "moves" ends the FEN, so a move list that
// follows a short FEN is never read as its clocks.
int SplitFields(const char* text, const char* fields[6], int lengths[6]) {
  int count = 0;
  const char* p = text;
  while (count < 6) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && !IsBlank(*p)) ++p;
    const int length = static_cast<int>(p - start);
    if (length == 5 && std::strncmp(start, "moves", 5) == 0) break;
    fields[count] = start;
    lengths[count] = length;
    ++count;
  }
  return count;
}

// Leading decimal digits of a field; no digits give 0, a value beyond limit gives fallback.
int32_t ReadClock(const char* field, int length, int32_t limit, int32_t fallback) {
  int64_t value = 0;
  for (int i = 0; i < length && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    if (value > limit) return fallback;
  }
  return static_cast<int32_t>(value);
}

// The placement field; false when it runs past a rank or past the board.
bool ParseFenBoard(Position* pos, const char* field, int length) {
  static constexpr char letters[] = "PNBRQKpnbrqk";
  int rank = 7, file = 0;
  for (int i = 0; i < length; ++i) {
    const char ch = field[i];
    if (ch == '/') {
      if (rank == 0) return false;
      --rank;
      file = 0;
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
      if (file > 8) return false;
    } else if (const char* hit = ch ? std::strchr(letters, ch) : nullptr) {
      if (file > 7) return false;
      const int index = static_cast<int>(hit - letters);
      const int c = index / 6, t = index % 6 + 1;
      const int s = rank * 8 + file;
      pos->pieces[c][t] |= SquareBit(s);
      pos->pieces[c][0] |= SquareBit(s);
      pos->board[s] = static_cast<uint8_t>(t);
      CastleSquares& cs = pos->castle_squares[c];
      if (t == KING) {
        pos->king_square[c] = static_cast<uint8_t>(s);
        cs.king_start = static_cast<uint8_t>(s);
      } else if (t == ROOK && rank == (c == WHITE ? 0 : 7)) {
        // The outermost rooks of the first rank: what K and Q name in X-FEN.
        if (cs.rook_kingside == NO_SQUARE || cs.rook_kingside < s) cs.rook_kingside = static_cast<uint8_t>(s);
        if (cs.rook_queenside == NO_SQUARE || cs.rook_queenside > s) cs.rook_queenside = static_cast<uint8_t>(s);
      }
      ++file;
    }
  }
  return true;
}

// Every later stage assumes one king a side, no pawn on an end rank, at most 16 pieces and
// 8 pawns a side, and a side not to move that is not in check.
bool IsSoundPosition(const Position* pos) {
  for (int c = 0; c < 2; ++c) {
    if (CountSquares(pos->pieces[c][KING]) != 1) return false;
    if (CountSquares(pos->pieces[c][0]) > 16 || CountSquares(pos->pieces[c][PAWN]) > 8) return false;
  }
  if ((pos->pieces[WHITE][PAWN] | pos->pieces[BLACK][PAWN]) & 0xFF000000000000FFull) return false;
  const int them = pos->side_to_move ^ 1;
  return AttackersTo(pos->side_to_move, pos->king_square[them], pos) == 0;
}

// A right survives only with a rook of its colour on its start square, on the proper side of a
// king that stands on the same first rank; SetMove relies on both pieces being there.
void DropUnplayableRights(Position* pos) {
  for (int c = 0; c < 2; ++c) {
    CastleSquares& cs = pos->castle_squares[c];
    const int first_rank = c == WHITE ? 0 : 7;
    const int king = cs.king_start;
    const bool king_home = RankOf(king) == first_rank;
    const int rooks[2] = {cs.rook_kingside, cs.rook_queenside};
    for (int w = 0; w < 2; ++w) {
      const int r = rooks[w];
      const bool sound = king_home && r != NO_SQUARE && (pos->pieces[c][ROOK] & SquareBit(r)) &&
                         RankOf(r) == first_rank && (w == 0 ? r > king : r < king);
      if (!sound) pos->castling_info &= ~castle_bit[c][w];
    }
    if (!(pos->castling_info & castle_bit[c][0])) cs.rook_kingside = NO_SQUARE;
    if (!(pos->castling_info & castle_bit[c][1])) cs.rook_queenside = NO_SQUARE;
  }
}

// The en-passant field names a square only when a pawn of the side not to move has just
// passed it (the square and the pawn's start square are empty, the pawn stands beyond it) and a
// capture onto it is legal. The test is the one the generator applies before the push, run on
// the position with the push taken back.
int EnPassantSquare(Position* pos, const char* field, int length) {
  if (length < 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8') return NO_SQUARE;
  const int us = pos->side_to_move, them = us ^ 1;
  const int s = (field[0] - 'a') + 8 * (field[1] - '1');
  if (RankOf(s) != (us == WHITE ? 5 : 2)) return NO_SQUARE;
  const int start = s + pawn_behind[them];
  const int landing = s - pawn_behind[them];
  if (pos->board[s] != NO_PIECE || pos->board[start] != NO_PIECE) return NO_SQUARE;
  if (!(pos->pieces[them][PAWN] & SquareBit(landing))) return NO_SQUARE;

  const Bitboard shift = SquareBit(start) | SquareBit(landing);
  pos->pieces[them][PAWN] ^= shift;
  pos->pieces[them][0] ^= shift;
  pos->occupied ^= shift;
  pos->board[landing] = NO_PIECE;
  pos->board[start] = PAWN;
  pos->side_to_move = them;
  const bool possible = IsEnPassantPossible(pos, s);
  pos->side_to_move = us;
  pos->board[start] = NO_PIECE;
  pos->board[landing] = PAWN;
  pos->occupied ^= shift;
  pos->pieces[them][0] ^= shift;
  pos->pieces[them][PAWN] ^= shift;
  return possible ? s : NO_SQUARE;
}

// Whether the side to move of pos, with its ep square set, has an en-passant capture in its
// legal moves. The square passed the availability test; in check, though, the evasion
// generator offers en passant only against a pawn that checks alone, so a square that would
// merely block a check by another piece gives no capture. No game reaches such a square.
bool HasEnPassantCapture(const Position* pos) {
  if (!pos->in_check) return true;
  const int c = pos->side_to_move;
  const Bitboard checkers = AttackersTo(c ^ 1, pos->king_square[c], pos);
  return checkers == SquareBit(pos->ep_square + pawn_behind[c]);
}

// Clocks must leave room for every move the history can hold without overflowing.
constexpr int32_t CLOCK_LIMIT = INT32_MAX - HISTORY_SIZE;

}  // namespace

int ParseFen(Position* pos, const char* text, int* fen_version) {
  if (!text) return 0;
  const char* fields[6];
  int lengths[6];
  const int count = SplitFields(text, fields, lengths);
  if (count < 4) return 0;

  // Built apart and copied over only when sound, so a rejected FEN leaves pos as it was.
  static Position scratch;
  Position* p = &scratch;
  std::memset(p->pieces, 0, sizeof p->pieces);
  std::memset(p->board, 0, sizeof p->board);
  for (CastleSquares& cs : p->castle_squares) cs = CastleSquares{NO_SQUARE, NO_SQUARE, NO_SQUARE};
  p->king_square[WHITE] = p->king_square[BLACK] = 0;
  p->castling_info = 0;
  p->ep_square = NO_SQUARE;
  p->hm_clock = 0;
  p->halfmove_count = 0;
  p->movenumber = 1;

  if (!ParseFenBoard(p, fields[0], lengths[0])) return 0;
  p->occupied = p->pieces[WHITE][0] | p->pieces[BLACK][0];
  p->side_to_move = fields[1][0] == 'w' ? WHITE : BLACK;
  if (!IsSoundPosition(p)) return 0;

  bool chess960_letters = false;
  for (int i = 0; i < lengths[2]; ++i) {
    const char ch = fields[2][i];
    if (ch == 'K') p->castling_info |= WHITE_OO;
    else if (ch == 'Q') p->castling_info |= WHITE_OOO;
    else if (ch == 'k') p->castling_info |= BLACK_OO;
    else if (ch == 'q') p->castling_info |= BLACK_OOO;
    else if ((ch >= 'A' && ch <= 'H') || (ch >= 'a' && ch <= 'h')) {
      chess960_letters = true;
      const int c = ch >= 'a' ? BLACK : WHITE;
      const int file = ch - (c == BLACK ? 'a' : 'A');
      CastleSquares& cs = p->castle_squares[c];
      const int king_file = FileOf(cs.king_start);
      const int rook = (c == BLACK ? 56 : 0) + file;
      // Each letter is judged on its own: one that names no rook of its colour is dropped
      // alone and never replaces a right that another letter gave.
      if (!(p->pieces[c][ROOK] & SquareBit(rook))) continue;
      if (file > king_file) {
        cs.rook_kingside = static_cast<uint8_t>(rook);
        p->castling_info |= castle_bit[c][0];
      } else if (file < king_file) {
        cs.rook_queenside = static_cast<uint8_t>(rook);
        p->castling_info |= castle_bit[c][1];
      }
    }
  }
  DropUnplayableRights(p);

  p->in_check = AttackersTo(p->side_to_move ^ 1, p->king_square[p->side_to_move], p) ? 1 : 0;
  // The square is kept only when the side to move then has an en-passant capture onto it.
  p->ep_square = EnPassantSquare(p, fields[3], lengths[3]);
  if (p->ep_square != NO_SQUARE && !HasEnPassantCapture(p)) p->ep_square = NO_SQUARE;
  if (count > 4) p->hm_clock = ReadClock(fields[4], lengths[4], CLOCK_LIMIT, 0);
  if (count > 5) p->movenumber = ReadClock(fields[5], lengths[5], CLOCK_LIMIT, 1);

  for (int c = 0; c < 2; ++c) {
    p->material[c] = CalculateMaterial(p, c);
    p->posq[c] = CalculatePosq(p, c);
  }
  p->poskey = CalculatePositionKey(p);
  p->pawnkey = CalculatePawnKey(p);

  std::memcpy(static_cast<void*>(pos), p, offsetof(Position, history));
  ClearHistory(pos);
  if (chess960_letters && fen_version) *fen_version = 2;
  return 1;
}

int ParseFenVersion(const char* text) {
  if (std::strncmp(text, "Standard", 8) == 0) return 0;
  if (std::strncmp(text, "X-FEN", 5) == 0) return 1;
  if (std::strncmp(text, "Chess960", 8) == 0) return 2;
  return 3;
}
