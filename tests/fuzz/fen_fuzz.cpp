// FEN reader: any bytes are either rejected, leaving the previous position exactly as it was
// (history and castling notation included), or give a position that keeps every invariant of
// the record, whose legal moves generate, read back from their text and make and unmake
// cleanly, and whose own FEN reads back to the same position.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "fuzz_support.h"
#include "movegen/movelist.h"
#include "support/position_audit.h"

namespace {

// Positions the input is read over, so a rejection is checked against varied old states
// (one with a game in its history, one that set the Chess960 notation).
const char* const previous_fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

struct State {
  std::unique_ptr<Position> pos{new Position{}};
  std::vector<MoveEntry> area = std::vector<MoveEntry>(3 * MAX_MOVES);
  PositionSnapshot before;
};

void SetPrevious(State* s, size_t choice) {
  const size_t n = sizeof previous_fens / sizeof previous_fens[0];
  int version = FEN_STANDARD;
  SetStartPosition(s->pos.get());
  if (!ParseFen(s->pos.get(), previous_fens[choice % n], &version)) FuzzFail("seed FEN rejected", previous_fens[choice % n]);
  if (choice % n == 0) {  // a short game in the history
    for (const char* text : {"e2e4", "c7c5", "g1f3", "d7d6"}) SetMove(s->pos.get(), TextToMove(text, s->pos.get()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzTablesOnce();
  static State state;
  State* s = &state;
  const std::string text(reinterpret_cast<const char*>(data), size);

  SetPrevious(s, size);
  s->before.Take(s->pos.get());
  const int old_version = static_cast<int>(size / 4 % 4);
  int version = old_version;
  const int accepted = ParseFen(s->pos.get(), text.c_str(), &version);
  if (!accepted) {
    FuzzRequire(s->before.Compare(s->pos.get()), "a rejected FEN changed the position");
    if (version != old_version) FuzzFail("a rejected FEN changed the castling notation", text);
    return 0;
  }
  if (version != old_version && version != FEN_CHESS960) FuzzFail("FEN set a notation other than Chess960", text);
  if (s->pos->halfmove_count != 0) FuzzFail("an accepted FEN kept a history", text);

  Position* pos = s->pos.get();
  FuzzRequire(AuditPosition(pos), "accepted FEN breaks an invariant: " + text);
  FuzzRequire(AuditMoves(pos, s->area.data(), true), "moves of an accepted FEN: " + text);
  FuzzRequire(AuditFenRoundTrip(pos), "round trip of an accepted FEN: " + text);

  // One ply further: every child's moves generate and read back from their text.
  MoveList list;
  InitMoveList(&list, s->area.data(), pos);
  GenerateLegalMoves(&list);
  for (const MoveEntry* e = list.begin; e != list.end; ++e) {
    SetMove(pos, e->move);
    const std::string fault = AuditMoves(pos, list.end, false);
    UnsetMove(pos);
    FuzzRequire(fault, "child of an accepted FEN: " + text);
  }
  return 0;
}
