// tbprobe: the tablebase value of positions, for checking the prober by hand.
//
//   tbprobe --path DIRS FEN...         WDL and DTZ of each FEN (DIRS: folders joined by ':')
//   tbprobe --path DIRS --moves FEN... the same for every legal move, and the root ranking
//   tbprobe --path DIRS --stdin        FENs from standard input, one a line
//   tbprobe --path DIRS --random N NAME...  N random legal positions of each table NAME (as
//                                      "KQvKR"), either side playing its first side
//   --no50                             rank root moves without the fifty-move rule
//
// Prints what the loader reported (tables found, skipped and refused files) first.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "tablebase/material.h"
#include "tablebase/probe.h"
#include "tablebase/rootmoves.h"
#include "tablebase/tables.h"

namespace {

const char* WdlName(int wdl) {
  static const char* const names[5] = {"loss", "blessed-loss", "draw", "cursed-win", "win"};
  return wdl >= -2 && wdl <= 2 ? names[wdl + 2] : "?";
}

void ProbeLine(Position* pos, const std::string& fen, bool moves, bool rule50) {
  int fen_version = 0;
  if (!ParseFen(pos, fen.c_str(), &fen_version)) {
    std::printf("%s: not a FEN\n", fen.c_str());
    return;
  }
  int wdl = 0, dtz = 0;
  const bool has_wdl = ProbeWdl(pos, &wdl);
  const bool has_dtz = has_wdl && ProbeDtz(pos, &dtz);
  std::printf("%s: wdl %s", fen.c_str(), has_wdl ? WdlName(wdl) : "none");
  if (has_dtz)
    std::printf(" dtz %d\n", dtz);
  else
    std::printf(" dtz none\n");
  if (!moves) return;
  TbRootMove ranked[MAX_MOVES];
  const TbRootResult result = RankRootMoves(pos, rule50, ranked, MAX_MOVES);
  for (int i = 0; i < result.count; ++i) {
    char text[8];
    MoveToText(text, ranked[i].move, pos, FEN_STANDARD);
    std::printf("  %-6s rank %2d dtz %5d score %6d%s\n", text, ranked[i].rank, ranked[i].dtz, ranked[i].score,
                ranked[i].rank == result.best_rank ? " *" : "");
  }
  if (result.count) std::printf("  best rank %d, score %d, by %s\n", result.best_rank, result.score, result.used_dtz ? "DTZ" : "WDL");
}

// A random legal position of material m (white plays m's first side), as FEN.
std::string RandomFen(const Material& m, std::mt19937_64& rng, Position* pos) {
  static const char letters[2][7] = {{0, 'P', 'N', 'B', 'R', 'Q', 'K'}, {0, 'p', 'n', 'b', 'r', 'q', 'k'}};
  for (;;) {
    char board[64] = {};
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t <= KING; ++t)
        for (int i = 0; i < m.count[c][t]; ++i) {
          int sq;
          do sq = t == PAWN ? 8 + static_cast<int>(rng() % 48) : static_cast<int>(rng() % 64);
          while (board[sq]);
          board[sq] = letters[c][t];
        }
    std::string fen;
    for (int r = 7; r >= 0; --r) {
      int empty = 0;
      for (int f = 0; f < 8; ++f) {
        const char ch = board[8 * r + f];
        if (!ch) {
          ++empty;
          continue;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        empty = 0;
        fen += ch;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      if (r) fen += '/';
    }
    fen += rng() & 1 ? " w - - 0 1" : " b - - 0 1";
    int version = 0;
    if (ParseFen(pos, fen.c_str(), &version)) return fen;
  }
}

int Usage() {
  std::fprintf(stderr, "usage: tbprobe --path DIRS [--moves] [--no50] (FEN... | --stdin)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool moves = false, from_stdin = false, rule50 = true;
  int random = 0;
  std::vector<std::string> fens;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--path" && i + 1 < argc)
      path = argv[++i];
    else if (arg == "--moves")
      moves = true;
    else if (arg == "--stdin")
      from_stdin = true;
    else if (arg == "--no50")
      rule50 = false;
    else if (arg == "--random" && i + 1 < argc)
      random = std::atoi(argv[++i]);
    else if (arg.rfind("--", 0) == 0)
      return Usage();
    else
      fens.push_back(arg);
  }
  if (path.empty() || (fens.empty() && !from_stdin)) return Usage();

  RandomSeedFixed(0x5442505242ull);
  InitAttackTables();
  InitZobristKeys();
  const TablebaseInfo info = TablebaseInit(path);
  for (const std::string& m : info.messages) std::printf("# %s\n", m.c_str());
  std::printf("# %d tables (%d WDL, %d DTZ files), largest %d pieces\n", info.tables, info.wdl_files, info.dtz_files, info.largest);

  const std::unique_ptr<Position> pos(new Position{});

  if (random > 0) {
    std::mt19937_64 rng(0x7B5EC0);
    std::vector<std::string> names = fens;
    fens.clear();
    for (const std::string& name : names) {
      Material m;
      std::string why;
      if (!ParseTableName(name, &m, &why)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return 2;
      }
      for (int i = 0; i < random; ++i) fens.push_back(RandomFen(i % 2 ? FlippedMaterial(m) : m, rng, pos.get()));
    }
  }
  for (const std::string& fen : fens) ProbeLine(pos.get(), fen, moves, rule50);
  if (from_stdin)
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) ProbeLine(pos.get(), line, moves, rule50);
  return 0;
}
