// tbprobe: the tablebase value of positions, for checking the prober by hand.
//
//   tbprobe --path DIRS FEN...         WDL and DTZ of each FEN (DIRS: folders joined by ':')
//   tbprobe --path DIRS --moves FEN... the same for every legal move, and the root ranking
//   tbprobe --path DIRS --stdin        FENs from standard input, one a line
//   --no50                             rank root moves without the fifty-move rule
//
// Prints what the loader reported (tables found, skipped and refused files) first.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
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

int Usage() {
  std::fprintf(stderr, "usage: tbprobe --path DIRS [--moves] [--no50] (FEN... | --stdin)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool moves = false, from_stdin = false, rule50 = true;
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
  for (const std::string& fen : fens) ProbeLine(pos.get(), fen, moves, rule50);
  if (from_stdin)
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) ProbeLine(pos.get(), line, moves, rule50);
  return 0;
}
