// Helpers shared by the move-generation and notation tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "movegen/pins.h"
#include "support/init.h"
#include "support/legal_moves.h"

// One position and an entry area deep enough for every ply a test walks.
struct Board {
  std::unique_ptr<Position> pos{new Position{}};
  std::vector<MoveEntry> area = std::vector<MoveEntry>(16 * MAX_MOVES);
  int fen_version = FEN_STANDARD;

  Board() { InitEngineTablesOnce(); }
  explicit Board(const std::string& fen) : Board() { Set(fen); }

  void Set(const std::string& fen) {
    fen_version = FEN_STANDARD;
    ASSERT_EQ(ParseFen(pos.get(), fen.c_str(), &fen_version), 1) << fen;
  }

  // The legal moves of the position in generation order.
  std::vector<Move> Legal() { return LegalMoves(pos.get()); }

  std::string Text(Move m, int kind = FEN_STANDARD) const {
    char text[8];
    MoveToText(text, m, pos.get(), kind);
    return text;
  }

  // The legal moves as coordinate text, blank-separated.
  std::string LegalText(int kind = FEN_STANDARD) {
    std::string out;
    for (Move m : Legal()) {
      if (!out.empty()) out += ' ';
      out += Text(m, kind);
    }
    return out;
  }
};

inline uint64_t Perft(Position* pos, MoveEntry* area, int depth) {
  MoveList list;
  InitMoveList(&list, area, pos);
  GenerateLegalMoves(&list);
  if (depth <= 1) return depth == 1 ? static_cast<uint64_t>(list.count) : 1;
  uint64_t nodes = 0;
  for (MoveEntry* e = list.begin; e != list.end; ++e) {
    SetMove(pos, e->move);
    nodes += Perft(pos, list.end, depth - 1);
    UnsetMove(pos);
  }
  return nodes;
}

// The FENs of a perft suite file (the text before the first ';' of each data line).
inline std::vector<std::string> SuiteFens(const std::string& name) {
  std::vector<std::string> fens;
  std::string path = ZARN_DATA_DIR;
  path += '/';
  path += name;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string fen = line.substr(0, line.find(';'));
    while (!fen.empty() && fen.back() == ' ') fen.pop_back();
    fens.push_back(fen);
  }
  return fens;
}
