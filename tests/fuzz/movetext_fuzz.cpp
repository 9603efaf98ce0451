// Move text: any word read with TextToMove and filtered by the legal list, as the moves
// handler does, reaches SetMove only when it names a legal move, and then a move whose own
// text the word is. The real handler, given the same words after "position fen ... moves",
// must end in exactly the position this replay reaches, history included.
//
// Input: the first byte picks the position, the rest is the move list (words split at blanks).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "fuzz_support.h"
#include "movegen/movelist.h"
#include "protocol/uci.h"
#include "protocol/frontend.h"
#include "support/position_audit.h"

namespace {

// Positions rich in special moves: castling in both notations with kings and rooks on varied
// files (king already on its destination, a rook on the king's destination), en passant
// (also as the only evasion), promotions with and without capture, pins.
const char* const fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "rkr5/8/8/8/8/8/8/RKR5 w CAca - 0 1",
    "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1",
    "1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
    "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
};
constexpr size_t fen_count = sizeof fens / sizeof fens[0];

bool InList(const MoveList& list, Move m) {
  for (const MoveEntry* e = list.begin; e != list.end; ++e)
    if (e->move == m) return true;
  return false;
}

// Whether word is a text of m: its text in one of the notations, or a castling word of its
// wing. Characters after the text are ignored for promotions (after the fifth) and for
// castling in coordinates (after the fourth: the king's squares are recognised before the
// promotion letter is looked at).
// A word read by TextToMove ends at its first control character (a carriage return before the
// line end, for one), so only the part before it counts.
bool WordNamesMove(std::string word, Move m, const Position* pos) {
  for (size_t i = 0; i < word.size(); ++i)
    if (static_cast<unsigned char>(word[i]) <= ' ') word.resize(i);
  if (IsCastlingMove(m)) {
    const bool king_side = m == WHITE_OO || m == BLACK_OO;
    if (word == (king_side ? "O-O" : "O-O-O") || word == (king_side ? "0-0" : "0-0-0")) return true;
  }
  for (int kind = FEN_STANDARD; kind <= FEN_ARENA; ++kind) {
    char text[8];
    MoveToText(text, m, pos, kind);
    const size_t n = std::strlen(text);
    if (word == text) return true;
    if (!IsCastlingMove(m) && MovePromotion(m) && n == 5 && word.compare(0, 5, text) == 0) return true;
    if (IsCastlingMove(m) && n == 4 && word.compare(0, 4, text) == 0) return true;
  }
  return false;
}

struct State {
  std::unique_ptr<Position> pos{new Position{}};
  std::vector<MoveEntry> area = std::vector<MoveEntry>(3 * MAX_MOVES);
  PositionSnapshot replayed;
  FrontEnd* engine = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzTablesOnce();
  static State state;
  State* s = &state;
  if (s->engine == nullptr) {
    s->engine = CreateFrontEnd();
    ResetEngine(s->engine, PROTOCOL_UCI);
  }
  if (size == 0) return 0;
  const char* fen = fens[data[0] % fen_count];
  // A line ends at its line end; a NUL ends the C string the handler sees.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find_first_of(std::string("\n\0", 2)));

  Position* pos = s->pos.get();
  int version = FEN_STANDARD;
  SetStartPosition(pos);
  if (!ParseFen(pos, fen, &version)) FuzzFail("seed FEN rejected", fen);

  // The replay: words at blanks, each one played only when the legal list holds its move.
  size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    const size_t end = text.find(' ', at);
    const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end;

    MoveList legal;
    InitMoveList(&legal, s->area.data(), pos);
    GenerateLegalMoves(&legal);
    const Move m = TextToMove(word.c_str(), pos);
    if (m == NO_MOVE || !InList(legal, m)) break;
    if (!WordNamesMove(word, m, pos)) FuzzFail("word read as a move it does not name", word + " in " + fen);
    SetMove(pos, m);
    FuzzRequire(AuditPosition(pos), "after the word " + word + " from " + fen);
  }
  s->replayed.Take(pos);

  // The real handler on the same line.
  FrontEnd* engine = s->engine;
  const std::string line = std::string("position fen ") + fen + " moves " + text;
  if (line.size() >= sizeof engine->input_line) return 0;
  std::memcpy(engine->input_line, line.c_str(), line.size() + 1);
  HandleUciLine(engine);
  FuzzRequire(s->replayed.Compare(&engine->pos), "the moves handler disagrees with the replay on: " + line);
  return 0;
}
