// FEN output and the board diagram for a human debugging the engine. Every diagram line but the
// first and last starts with "#", so GUIs that log engine output treat it as a comment.
#include "board/display.h"

#include <cstdio>

namespace {

// Appends text at text[n], never past the buffer; returns the new length.
int Append(char* text, int n, const char* add) {
  while (*add && n < FEN_BUFFER_SIZE - 1) text[n++] = *add++;
  text[n] = 0;
  return n;
}

// Index into the diagram marks (colour * 7 + type) of the piece on s from the twelve piece
// sets, or -1 when none holds it.
int PieceOn(const Position* pos, int s) {
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t <= KING; ++t)
      if (pos->pieces[c][t] & SquareBit(s)) return c * 7 + t;
  return -1;
}

// A damaged position may hold anything in a square field; print it as "-" then.
const char* SquareText(int s) { return square_name[s >= 0 && s < 64 ? s : NO_SQUARE]; }

}  // namespace

int WriteFen(const Position* pos, char* text) {
  static constexpr char letters[] = " PNBRQK pnbrqk";
  char field[32];
  int n = 0;
  text[0] = 0;
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const int s = rank * 8 + file;
      const int piece = PieceOn(pos, s);
      if (piece < 0) {
        ++run;
        continue;
      }
      if (run) {
        const char digit[2] = {static_cast<char>('0' + run), 0};
        n = Append(text, n, digit);
        run = 0;
      }
      const char letter[2] = {letters[piece], 0};
      n = Append(text, n, letter);
    }
    if (run) {
      const char digit[2] = {static_cast<char>('0' + run), 0};
      n = Append(text, n, digit);
    }
    if (rank > 0) n = Append(text, n, "/");
  }
  n = Append(text, n, pos->side_to_move == WHITE ? " w " : " b ");
  static constexpr char rights[] = "KQkq";
  int written = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos->castling_info & (1 << i)) {
      const char letter[2] = {rights[i], 0};
      n = Append(text, n, letter);
      ++written;
    }
  }
  if (!written) n = Append(text, n, "-");
  std::snprintf(field, sizeof field, " %s %d %d", SquareText(pos->ep_square), pos->hm_clock, pos->movenumber);
  n = Append(text, n, field);
  return n + 1;
}

void PrintBoard(FILE* stream, const Position* pos) {
  static const char* const marks[14] = {"   ", "<P>", "<N>", "<B>", "<R>", "<Q>", "<K>",
                                        ":::", "[p]", "[n]", "[b]", "[r]", "[q]", "[k]"};
  char fen[FEN_BUFFER_SIZE];
  WriteFen(pos, fen);
  std::fprintf(stream, "\n#   FEN: %s\n#\n", fen);
  std::fprintf(stream, "#     *------------------------*\n");
  for (int rank = 7; rank >= 0; --rank) {
    std::fprintf(stream, "#   %d |", rank + 1);
    for (int file = 0; file < 8; ++file) {
      const int s = rank * 8 + file;
      if (!(pos->occupied & SquareBit(s))) {
        // a1 is dark: a square is dark when its file and rank are both even or both odd.
        std::fputs(marks[((file + rank) & 1) ? 0 : 7], stream);
      } else if (const int piece = PieceOn(pos, s); piece >= 0) {
        std::fputs(marks[piece], stream);
      }
    }
    std::fputs("|", stream);
    const CastleSquares* cs = pos->castle_squares;
    switch (rank + 1) {
      case 8:
        std::fprintf(stream, "  Move #%d (%s)", pos->movenumber, pos->side_to_move == WHITE ? "white" : "black");
        break;
      case 6:
        std::fprintf(stream, "  En passant: %s", SquareText(pos->ep_square));
        break;
      case 5:
        std::fputs("  Castling  : ", stream);
        for (int i = 0; i < 4; ++i) {
          if (!(pos->castling_info & (1 << i))) continue;
          const int c = i / 2;
          const int rook = i % 2 ? cs[c].rook_queenside : cs[c].rook_kingside;
          std::fprintf(stream, "%s%s ", SquareText(cs[c].king_start), SquareText(rook));
        }
        break;
      case 4:
        std::fprintf(stream, "  HM Clock  : %d", pos->hm_clock);
        break;
      case 3:
        std::fprintf(stream, "  Kings     : %s %s", SquareText(pos->king_square[WHITE]), SquareText(pos->king_square[BLACK]));
        break;
      case 2:
        std::fprintf(stream, "  Material  : %d : %d", pos->material[WHITE], pos->material[BLACK]);
        break;
      case 1:
        std::fprintf(stream, "  PoSq      : %d : %d", pos->posq[WHITE], pos->posq[BLACK]);
        break;
      default:
        break;
    }
    std::fputs("\n", stream);
  }
  std::fprintf(stream, "#     *------------------------*\n");
  std::fprintf(stream, "#       a  b  c  d  e  f  g  h \n\n");
}
