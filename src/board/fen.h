// FEN input with standard, X-FEN and Chess960 castling fields.
#pragma once

#include "board/position.h"

// Why a FEN was refused, for a person who typed it.
enum FenError {
  FEN_OK,
  FEN_TOO_FEW_FIELDS,
  FEN_TOO_MANY_RANKS,
  FEN_RANK_TOO_LONG,
  FEN_KING_COUNT,
  FEN_TOO_MANY_PIECES,
  FEN_TOO_MANY_PAWNS,
  FEN_PAWN_ON_END_RANK,
  FEN_SIDE_NOT_TO_MOVE_IN_CHECK,
};

// Parses text into pos. Returns 1 on success; on any rejection returns 0 and pos is unchanged.
// fen_version is set to 2 when the castling field names rook files by letter. error, when
// given, receives the rule that refused the text (FEN_OK on success).
int ParseFen(Position* pos, const char* text, int* fen_version, FenError* error = nullptr);
const char* FenErrorText(FenError error);
int ParseFenVersion(const char* text);
