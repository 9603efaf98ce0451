/*
 * Checks a position record against values recomputed from its piece sets, and the move generator
 * against text conversion, making and unmaking. AuditMoves runs AuditPosition on each child it
 * makes and then uses PositionSnapshot to prove that the unmake restored the parent. The two field
 * tables turn a byte mismatch into a member name, for the snapshot and for the FEN round trip.
 * Each audit stops at its first fault and returns its text, so later checks can rely on what
 * earlier ones established.
 */
#include "support/position_audit.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "board/display.h"
#include "board/fen.h"
#include "board/notation.h"

namespace {

std::string Fen(const Position* pos) {
  char text[FEN_BUFFER_SIZE];
  WriteFen(pos, text);
  return text;
}

std::string MoveText(Move m, const Position* pos, int kind) {
  char text[8];
  MoveToText(text, m, pos, kind);
  return text;
}

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(v));
  return text;
}

// The byte range of one struct member, so that members of different types can be compared by one
// routine and reported by name.
struct Field {
  const char* name;
  size_t offset;
  size_t size;
};

// The tables leave out padding. A member of Position that is not listed here is not compared by
// AuditFenRoundTrip, and PositionSnapshot::Compare reports a change in it as padding.
#define ZARN_FIELD(f) Field{#f, offsetof(Position, f), sizeof(Position::f)}
const Field position_fields[] = {
    ZARN_FIELD(pieces),         ZARN_FIELD(occupied),      ZARN_FIELD(poskey),      ZARN_FIELD(pawnkey),
    ZARN_FIELD(board),          ZARN_FIELD(king_square),   ZARN_FIELD(castle_squares), ZARN_FIELD(in_check),
    ZARN_FIELD(material),       ZARN_FIELD(posq),          ZARN_FIELD(side_to_move), ZARN_FIELD(ep_square),
    ZARN_FIELD(castling_info),  ZARN_FIELD(hm_clock),      ZARN_FIELD(halfmove_count), ZARN_FIELD(movenumber),
};
#undef ZARN_FIELD

#define ZARN_ENTRY_FIELD(f) Field{#f, offsetof(HistoryEntry, f), sizeof(HistoryEntry::f)}
const Field entry_fields[] = {
    ZARN_ENTRY_FIELD(move),     ZARN_ENTRY_FIELD(poskey),   ZARN_ENTRY_FIELD(pawnkey),
    ZARN_ENTRY_FIELD(posq),     ZARN_ENTRY_FIELD(hm_clock), ZARN_ENTRY_FIELD(ep_square),
    ZARN_ENTRY_FIELD(castling_info), ZARN_ENTRY_FIELD(in_check),
};
#undef ZARN_ENTRY_FIELD

bool Differs(const void* a, const void* b, const Field& f) {
  return std::memcmp(static_cast<const char*>(a) + f.offset, static_cast<const char*>(b) + f.offset, f.size) != 0;
}

// The castling rights of colour c that SetMove could act on: king on its start square on the
// first rank, the rook of the right on its square on the proper side.
std::string AuditCastling(const Position* pos, int c) {
  const CastleSquares& cs = pos->castle_squares[c];
  const int first_rank = c == WHITE ? 0 : 7;
  for (int w = 0; w < 2; ++w) {
    // A right that is not held is skipped, so its stored squares may hold anything.
    if (!(pos->castling_info & castle_bit[c][w])) continue;
    const int rook = w == 0 ? cs.rook_kingside : cs.rook_queenside;
    std::ostringstream what;
    what << "castling right " << castle_bit[c][w] << ": ";
    // The range test comes first because the square is used for the rank only when it lies on the
    // board.
    if (cs.king_start >= 64 || pos->king_square[c] != cs.king_start || RankOf(cs.king_start) != first_rank)
      return what.str() + "king not on its start square";
    if (rook >= 64 || !(pos->pieces[c][ROOK] & SquareBit(rook)) || RankOf(rook) != first_rank)
      return what.str() + "no rook on its square";
    // Squares on one rank rise from the a-file, so with the king on 4 a king-side rook must be on
    // 5 to 7 and a queen-side rook on 0 to 3.
    if (w == 0 ? rook < cs.king_start : rook > cs.king_start) return what.str() + "rook on the wrong side";
  }
  return "";
}

// Whether the side to move could legally capture en passant onto skipped, worked out from the
// piece sets alone: each capture is tried on a copy and the capturer's king tested.
bool EnPassantCaptureLegal(const Position* pos, int skipped) {
  // Only pieces and occupied are filled in below, so the test relies on AttackersTo reading
  // nothing else from the position.
  static Position scratch;
  const int us = pos->side_to_move;
  const int them = us ^ 1;
  // The square where the double-stepping pawn stands now. With White to move and skipped on e6
  // (44), it is e5 (36).
  const int landing = skipped - pawn_behind[them];
  if (!(pos->pieces[them][PAWN] & SquareBit(landing))) return false;
  // Pawn attacks are symmetric: the squares an enemy pawn on skipped would attack are exactly
  // those from which our pawns attack skipped.
  Bitboard capturers = pawn_attacks[skipped][them] & pos->pieces[us][PAWN];
  while (capturers) {
    const int from = PopFirstSquare(capturers);
    // Copied afresh for each capturer, since the exclusive-ors below spoil the sets for the next
    // one.
    std::memcpy(scratch.pieces, pos->pieces, sizeof scratch.pieces);
    const Bitboard ours = SquareBit(from) | SquareBit(skipped);
    // One exclusive-or lifts the pawn from its square and sets it on skipped, which works only
    // because skipped is empty.
    scratch.pieces[us][PAWN] ^= ours;
    scratch.pieces[us][0] ^= ours;
    // The captured pawn leaves a different square from the one entered. Taking both pawns off
    // before the king test reveals a rook or queen attack along the rank they shared.
    scratch.pieces[them][PAWN] ^= SquareBit(landing);
    scratch.pieces[them][0] ^= SquareBit(landing);
    scratch.occupied = scratch.pieces[WHITE][0] | scratch.pieces[BLACK][0];
    if (!AttackersTo(them, pos->king_square[us], &scratch)) return true;
  }
  return false;
}

}  // namespace

std::string AuditPosition(const Position* pos) {
  std::ostringstream out;
  // Tested first because side_to_move serves as an array index further down.
  if (pos->side_to_move != WHITE && pos->side_to_move != BLACK) {
    out << "side_to_move " << pos->side_to_move;
    return out.str();
  }
  for (int c = 0; c < 2; ++c) {
    Bitboard all = 0;
    for (int t = PAWN; t <= KING; ++t) {
      // Types are added one at a time, so a square already in all belongs to two piece types. The
      // union alone could not show that.
      if (all & pos->pieces[c][t]) {
        out << "piece sets of colour " << c << " overlap at type " << t;
        return out.str();
      }
      all |= pos->pieces[c][t];
    }
    if (all != pos->pieces[c][0]) {
      out << "pieces[" << c << "][0] " << Hex(pos->pieces[c][0]) << " is not the union " << Hex(all);
      return out.str();
    }
    if (CountSquares(pos->pieces[c][KING]) != 1) {
      out << "colour " << c << " has " << CountSquares(pos->pieces[c][KING]) << " kings";
      return out.str();
    }
    // The range test guards the SquareBit call. Later checks look up attackers of king_square and
    // need it to be right.
    if (pos->king_square[c] >= 64 || pos->pieces[c][KING] != SquareBit(pos->king_square[c])) {
      out << "king_square[" << c << "] " << int{pos->king_square[c]} << " does not hold the king";
      return out.str();
    }
    if (CountSquares(all) > 16 || CountSquares(pos->pieces[c][PAWN]) > 8) {
      out << "colour " << c << " has too many pieces or pawns";
      return out.str();
    }
    // The running sum kept in the record must match a full recount, which exposes a make or unmake
    // step that missed an update.
    if (pos->material[c] != CalculateMaterial(pos, c)) {
      out << "material[" << c << "] " << pos->material[c] << " != " << CalculateMaterial(pos, c);
      return out.str();
    }
    if (pos->posq[c] != CalculatePosq(pos, c)) {
      out << "posq[" << c << "] " << pos->posq[c] << " != " << CalculatePosq(pos, c);
      return out.str();
    }
    // Runs after the king checks because it compares king_square with the castling start square.
    const std::string castling = AuditCastling(pos, c);
    if (!castling.empty()) return castling;
  }
  if (pos->pieces[WHITE][0] & pos->pieces[BLACK][0]) return "colours overlap";
  if (pos->occupied != (pos->pieces[WHITE][0] | pos->pieces[BLACK][0])) return "occupied is not the union";
  if ((pos->pieces[WHITE][PAWN] | pos->pieces[BLACK][PAWN]) & 0xFF000000000000FFull) return "pawn on an end rank";
  // board holds the piece type without its colour, so both colours are searched for each square.
  // The sets are known to be disjoint by now, so at most one type matches.
  for (int s = 0; s < 64; ++s) {
    int type = NO_PIECE;
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t <= KING; ++t)
        if (pos->pieces[c][t] & SquareBit(s)) type = t;
    if (pos->board[s] != type) {
      out << "board[" << square_name[s] << "] " << int{pos->board[s]} << " but the sets hold " << type;
      return out.str();
    }
  }
  // Four rights give the values 0 to 15. AuditCastling looks at single bits and would not notice a
  // stray higher one.
  if (pos->castling_info < 0 || pos->castling_info > 15) return "castling_info out of range";
  if (pos->poskey != CalculatePositionKey(pos)) return "pos->poskey == CalculatePositionKey(pos) fails";
  if (pos->pawnkey != CalculatePawnKey(pos)) return "pos->pawnkey == CalculatePawnKey(pos) fails";
  const int us = pos->side_to_move;
  const int them = us ^ 1;
  if (pos->in_check != (AttackersTo(them, pos->king_square[us], pos) ? 1 : 0)) return "in_check is wrong";
  // If this king could be taken, the last move left it in check and was illegal.
  if (AttackersTo(us, pos->king_square[them], pos)) return "the side not to move is in check";
  if (pos->ep_square != NO_SQUARE) {
    const int s = pos->ep_square;
    // White to move means that Black has just double-stepped, so the skipped square is on rank
    // index 5, the sixth rank; for Black to move it is index 2.
    if (s < 0 || s > 63 || RankOf(s) != (us == WHITE ? 5 : 2)) return "ep_square on a wrong rank";
    // The pawn came from the square behind and passed over ep_square, so both must be empty now.
    if (pos->board[s] != NO_PIECE || pos->board[s + pawn_behind[them]] != NO_PIECE)
      return "ep_square or the square behind it is occupied";
    if (!(pos->pieces[them][PAWN] & SquareBit(s - pawn_behind[them]))) return "no pawn passed the ep_square";
    // Having a pawn beside the landed one is not enough: the square is kept only when a capture
    // onto it leaves the king out of check.
    if (!EnPassantCaptureLegal(pos, s)) return "ep_square without a legal capture onto it";
  }
  if (pos->halfmove_count < 0 || pos->halfmove_count > HISTORY_SIZE) return "halfmove_count out of range";
  if (pos->hm_clock < 0) return "negative hm_clock";
  if (pos->movenumber < 0) return "negative movenumber";
  return "";
}

PositionSnapshot::PositionSnapshot() : copy_(new Position{}) {}

void PositionSnapshot::Take(const Position* pos) {
  // Copies everything laid out before history as one block, padding included, so a member that
  // unmaking must restore has to be declared ahead of history.
  std::memcpy(static_cast<void*>(copy_.get()), pos, offsetof(Position, history));
  const int n = pos->halfmove_count >= 0 && pos->halfmove_count <= HISTORY_SIZE ? pos->halfmove_count : 0;
  std::memcpy(static_cast<void*>(copy_->history), pos->history, sizeof(HistoryEntry) * n);
}

// Compares whole blocks first and walks the field tables only after a mismatch, to name the field.
// Identical positions, the usual case, cost two memcmp calls.
std::string PositionSnapshot::Compare(const Position* pos) const {
  const Position* old = copy_.get();
  if (std::memcmp(old, pos, offsetof(Position, history)) != 0) {
    for (const Field& f : position_fields)
      if (Differs(old, pos, f)) return std::string("field ") + f.name + " differs";
    return "padding between fields differs";
  }
  const int n = old->halfmove_count;
  if (std::memcmp(old->history, pos->history, sizeof(HistoryEntry) * n) == 0) return "";
  for (int i = 0; i < n; ++i)
    for (const Field& f : entry_fields)
      if (Differs(&old->history[i], &pos->history[i], f))
        return "history[" + std::to_string(i) + "]." + f.name + " differs";
  return "padding in the history differs";
}

std::string AuditMoves(Position* pos, MoveEntry* area, bool make_unmake) {
  MoveList legal;
  InitMoveList(&legal, area, pos);
  GenerateLegalMoves(&legal);
  const int count = static_cast<int>(legal.end - legal.begin);
  // A freshly generated list has nothing picked, its cursor at the start, and its count and sort
  // limit equal to the entries written.
  if (count != legal.count || count != legal.sort_limit || legal.cursor != legal.begin || legal.picked != 0)
    return "legal list fields disagree with its entries";
  if (count > MAX_MOVES) return "more than MAX_MOVES legal moves";
  for (const MoveEntry* a = legal.begin; a != legal.end; ++a)
    for (const MoveEntry* b = a + 1; b != legal.end; ++b)
      if (a->move == b->move) return "move " + MoveText(a->move, pos, FEN_CHESS960) + " listed twice";

  // The quiescence set: every legal pawn push and every legal capture, nothing else.
  if (!pos->in_check) {
    MoveList quiet;
    // Placed straight after the legal moves in area, because both lists must exist together for
    // the comparison.
    InitMoveList(&quiet, legal.end, pos);
    GenerateQuiescenceMoves(&quiet);
    int expected = 0;
    for (const MoveEntry* e = legal.begin; e != legal.end; ++e) {
      const Move m = e->move;
      if (IsCastlingMove(m) || (MoveCaptured(m) == 0 && MoveMoving(m) != PAWN)) continue;
      ++expected;
      bool found = false;
      for (const MoveEntry* q = quiet.begin; q != quiet.end && !found; ++q) found = q->move == m;
      if (!found) return "quiescence list misses " + MoveText(m, pos, FEN_CHESS960);
    }
    // Each expected move was found and the legal moves are distinct, so equal lengths rule out
    // extras and duplicates. With 5 expected and 6 listed, one entry does not belong.
    if (quiet.end - quiet.begin != expected) return "quiescence list holds moves that are no legal push or capture";
  }

  bool ep_capture = false;
  for (const MoveEntry* e = legal.begin; e != legal.end; ++e) {
    const Move m = e->move;
    // An enemy pawn stands directly in front of ep_square, so no push can reach it and a pawn move
    // to it must be the capture.
    if (!IsCastlingMove(m) && MoveMoving(m) == PAWN && MoveTo(m) == pos->ep_square) ep_capture = true;
    const int kinds[] = {FEN_STANDARD, FEN_CHESS960, FEN_ARENA};
    for (int kind : kinds) {
      if (kind == FEN_STANDARD && IsCastlingMove(m)) continue;  // standard squares need a standard start
      const std::string text = MoveText(m, pos, kind);
      // The whole encoded move must match, including flags that the text does not show.
      const Move back = TextToMove(text.c_str(), pos);
      if (back != m) {
        std::ostringstream out;
        out << "text " << text << " of move " << Hex(m) << " reads back as " << Hex(back) << " (kind " << kind << ")";
        return out.str();
      }
    }
  }
  if (pos->ep_square != NO_SQUARE && !ep_capture) return "ep_square without a legal capture onto it";
  if (!make_unmake) return "";

  PositionSnapshot before;
  before.Take(pos);
  std::vector<Move> moves;
  for (const MoveEntry* e = legal.begin; e != legal.end; ++e) moves.push_back(e->move);
  // Passing while in check would leave the king to be taken, which AuditPosition reports as a
  // fault.
  if (!pos->in_check) moves.push_back(NULL_MOVE);
  for (Move m : moves) {
    // Made before SetMove, because the text is worked out from the position the move is played in.
    const std::string text = MoveText(m, pos, FEN_CHESS960);
    SetMove(pos, m);
    std::string fault = AuditPosition(pos);
    // A double push opens en passant exactly when a capture onto the skipped square is legal.
    if (fault.empty() && m != NULL_MOVE && !IsCastlingMove(m) && MoveMoving(m) == PAWN &&
        (MoveTo(m) ^ MoveFrom(m)) == 16) {
      // A double step is the pawn move whose squares differ only in bit 16: e2 (12) to e4 (28)
      // gives 16, while e2 to e3 (20) gives 24. The average, 20, is the skipped square.
      const int skipped = (MoveTo(m) + MoveFrom(m)) / 2;
      if (EnPassantCaptureLegal(pos, skipped) != (pos->ep_square == skipped))
        fault = pos->ep_square == skipped ? "en passant opened without a legal capture"
                                          : "a legal en-passant capture is not offered";
    }
    // Unmade before any fault is returned, so the caller gets its position back in that case too.
    UnsetMove(pos);
    if (!fault.empty()) return "after " + text + ": " + fault;
    fault = before.Compare(pos);
    if (!fault.empty()) return "after making and unmaking " + text + ": " + fault;
  }
  return "";
}

std::string ShredderFen(const Position* pos) {
  // Takes the ordinary FEN apart and replaces only its castling field.
  std::istringstream fields(Fen(pos));
  std::string placement, side, castling, ep, hm, number;
  fields >> placement >> side >> castling >> ep >> hm >> number;
  std::string letters;
  for (int c = 0; c < 2; ++c) {
    const char base = c == WHITE ? 'A' : 'a';
    const CastleSquares& cs = pos->castle_squares[c];
    // The letter is the rook's file in the case of its colour: a white rook on file 7 gives 'H', a
    // black one on file 0 gives 'a'.
    if (pos->castling_info & castle_bit[c][0]) letters += static_cast<char>(base + FileOf(cs.rook_kingside));
    if (pos->castling_info & castle_bit[c][1]) letters += static_cast<char>(base + FileOf(cs.rook_queenside));
  }
  if (letters.empty()) letters.push_back('-');
  return placement + " " + side + " " + letters + " " + ep + " " + hm + " " + number;
}

std::string AuditFenRoundTrip(const Position* pos) {
  const std::string fen = ShredderFen(pos);
  std::unique_ptr<Position> read(new Position{});
  SetStartPosition(read.get());
  int version = FEN_STANDARD;
  if (!ParseFen(read.get(), fen.c_str(), &version)) return "own FEN " + fen + " is rejected";
  for (const Field& f : position_fields) {
    // halfmove_count is the number of history entries in use, and a FEN carries no history.
    if (std::strcmp(f.name, "halfmove_count") == 0) continue;
    // Rook squares of rights that are gone are not part of the position's meaning.
    if (std::strcmp(f.name, "castle_squares") == 0) {
      for (int c = 0; c < 2; ++c) {
        const CastleSquares& a = pos->castle_squares[c];
        const CastleSquares& b = read->castle_squares[c];
        if ((pos->castling_info & castle_bit[c][0]) && a.rook_kingside != b.rook_kingside)
          return "FEN " + fen + ": king-side rook square differs";
        if ((pos->castling_info & castle_bit[c][1]) && a.rook_queenside != b.rook_queenside)
          return "FEN " + fen + ": queen-side rook square differs";
        if ((pos->castling_info & (castle_bit[c][0] | castle_bit[c][1])) && a.king_start != b.king_start)
          return "FEN " + fen + ": king start square differs";
      }
      continue;
    }
    if (Differs(pos, read.get(), f)) return "FEN " + fen + ": field " + f.name + " differs after reading it back";
  }
  return "";
}
