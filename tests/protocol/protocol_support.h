// Shared helpers of the protocol tests: what the library can already do (the protocol is
// tested before every subsystem below it is complete), a scratch position, and the
// diagram that the library prints for a position.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/display.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "search/ttable.h"
#include "support/init.h"
#include "support/legal_moves.h"

namespace protocol_test {

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Positions are large (their history); tests keep them in static storage.
inline Position* ScratchPosition(int which = 0) {
  static Position positions[2];
  return &positions[which];
}

inline std::string FenOf(const Position* pos) {
  char text[FEN_BUFFER_SIZE];
  WriteFen(pos, text);
  return text;
}

inline std::string MoveText(Move m, const Position* pos, int kind = FEN_STANDARD) {
  char text[8];
  MoveToText(text, m, pos, kind);
  return text;
}

// The lines PrintBoard writes for pos, as printposition prints them.
inline std::vector<std::string> BoardLines(const Position* pos) {
  char* data = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  PrintBoard(stream, pos);
  std::fclose(stream);
  std::vector<std::string> lines;
  std::string text(data, size);
  std::free(data);
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

inline bool BoardReady() {
  InitEngineTablesOnce();
  Position* pos = ScratchPosition(1);
  SetStartPosition(pos);
  return FenOf(pos) == START_FEN;
}

inline bool FenReady() {
  if (!BoardReady()) return false;
  int version = 0;
  Position* pos = ScratchPosition(1);
  return ParseFen(pos, "4k3/8/8/8/8/8/8/4K2R w K - 3 40", &version) == 1 &&
         FenOf(pos) == "4k3/8/8/8/8/8/8/4K2R w K - 3 40";
}

inline bool MoveGenReady() {
  if (!BoardReady()) return false;
  Position* pos = ScratchPosition(1);
  SetStartPosition(pos);
  const Move m = TextToMove("e2e4", pos);
  if (LegalMoves(pos).size() != 20 || m == NO_MOVE || MoveText(m, pos) != "e2e4") return false;
  SetMove(pos, m);
  return FenOf(pos) != START_FEN && LegalMoves(pos).size() == 20;
}

inline bool TablesReady() {
  TTable table{};
  const int ok = TTableAllocate(&table, 1);
  TTableFree(&table);
  return ok == 1;
}

// True once the search driver answers a position without legal moves with 0 (the
// placeholder driver answers 1).
bool SearchReady();

}  // namespace protocol_test

#define REQUIRE_FEATURE(ready) \
  do {                         \
    if (!(ready)) GTEST_SKIP() << "needs " #ready; \
  } while (0)
