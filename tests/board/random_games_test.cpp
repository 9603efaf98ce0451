// Random legal games from the standard and the Chess960 start positions. At every ply every
// legal move (and the null move) is made and unmade with the position checks on, the position
// after unmaking is compared with the one before over every field and the history, and the
// child position is audited; at the end the whole game is taken back and compared with its
// start. ZARN_RANDOM_GAMES=N runs N games instead of the short default (make random-games).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "support/chess960.h"
#include "support/init.h"
#include "support/position_audit.h"

namespace {

int GameCount(int fallback) {
  const char* text = std::getenv("ZARN_RANDOM_GAMES");
  if (text == nullptr) return fallback;
  const long n = std::strtol(text, nullptr, 10);
  return n > 0 && n < 100000000 ? static_cast<int>(n) : fallback;
}

struct GameRunner {
  std::unique_ptr<Position> pos{new Position{}};
  std::vector<MoveEntry> area = std::vector<MoveEntry>(3 * MAX_MOVES);
  std::mt19937_64 rng;
  PositionSnapshot start;
  // Counts of the special moves played, so the test can show it reached them.
  int castlings = 0, en_passants = 0, promotions = 0, plies = 0;

  explicit GameRunner(uint64_t seed) : rng(seed) { InitEngineTablesOnce(); }

  // Moves of the list, preferring the rare kinds now and then so every game is likely to
  // castle, capture en passant or promote when it can.
  Move Choose(const MoveList& list) {
    std::vector<Move> special;
    for (const MoveEntry* e = list.begin; e != list.end; ++e) {
      const Move m = e->move;
      if (IsCastlingMove(m) || MovePromotion(m) || (MoveMoving(m) == PAWN && MoveTo(m) == pos->ep_square))
        special.push_back(m);
    }
    if (!special.empty() && rng() % 3 == 0) return special[rng() % special.size()];
    return list.begin[rng() % list.count].move;
  }

  // One game of at most max_plies; returns false (after reporting) at the first fault.
  bool Play(const std::string& fen, int max_plies) {
    int version = FEN_STANDARD;
    SetStartPosition(pos.get());
    if (!ParseFen(pos.get(), fen.c_str(), &version)) {
      ADD_FAILURE() << "start FEN rejected: " << fen;
      return false;
    }
    start.Take(pos.get());
    std::string line;  // the moves so far, for the failure message
    for (int ply = 0; ply < max_plies; ++ply) {
      std::string fault = AuditPosition(pos.get());
      if (fault.empty()) fault = AuditMoves(pos.get(), area.data(), true);
      if (fault.empty() && ply % 8 == 0) fault = AuditFenRoundTrip(pos.get());
      if (!fault.empty()) {
        ADD_FAILURE() << fault << "\nstart " << fen << "\nmoves" << line;
        return false;
      }
      MoveList list;
      InitMoveList(&list, area.data(), pos.get());
      GenerateLegalMoves(&list);
      if (list.count == 0 || pos->hm_clock >= 100) break;
      const Move m = Choose(list);
      if (IsCastlingMove(m)) ++castlings;
      if (MovePromotion(m)) ++promotions;
      if (!IsCastlingMove(m) && MoveMoving(m) == PAWN && MoveTo(m) == pos->ep_square) ++en_passants;
      char text[8];
      MoveToText(text, m, pos.get(), FEN_CHESS960);
      line += std::string(" ") + text;
      SetMove(pos.get(), m);
      ++plies;
    }
    while (pos->halfmove_count > 0) UnsetMove(pos.get());
    const std::string fault = start.Compare(pos.get());
    if (!fault.empty()) {
      ADD_FAILURE() << "game taken back: " << fault << "\nstart " << fen << "\nmoves" << line;
      return false;
    }
    return true;
  }
};

TEST(Chess960Starts, AllDistinctAndWellFormed) {
  InitEngineTablesOnce();
  std::set<std::string> placements;
  auto pos = std::make_unique<Position>();
  for (int n = 0; n < 960; ++n) {
    const std::string fen = Chess960StartFen(n);
    const std::string rank = fen.substr(fen.rfind('/') + 1, 8);
    placements.insert(rank);
    const size_t k = rank.find('K'), r1 = rank.find('R'), r2 = rank.rfind('R');
    EXPECT_TRUE(r1 < k && k < r2) << fen;
    EXPECT_NE(rank.find('B') % 2, rank.rfind('B') % 2) << fen;
    int version = FEN_STANDARD;
    ASSERT_EQ(ParseFen(pos.get(), fen.c_str(), &version), 1) << fen;
    EXPECT_EQ(pos->castling_info, 15) << fen;
    EXPECT_EQ(pos->castle_squares[WHITE].rook_kingside, r2) << fen;
    EXPECT_EQ(pos->castle_squares[BLACK].rook_queenside, 56 + r1) << fen;
  }
  EXPECT_EQ(placements.size(), 960u);
  EXPECT_EQ(Chess960StartFen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  EXPECT_EQ(Chess960StartFen(518), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
}

// The audits above must not pass vacuously: each corruption of a sound position is reported.
TEST(PositionAudit, ReportsEachKindOfCorruption) {
  InitEngineTablesOnce();
  struct Case {
    const char* what;
    void (*corrupt)(Position*);
  };
  const Case cases[] = {
      {"key", [](Position* p) { p->poskey ^= 1; }},
      {"pawn key", [](Position* p) { p->pawnkey ^= 1; }},
      {"board array", [](Position* p) { p->board[E2] = KNIGHT; }},
      {"material", [](Position* p) { p->material[BLACK] += 1; }},
      {"check flag", [](Position* p) { p->in_check = 1; }},
      {"castling right without its rook", [](Position* p) { p->castle_squares[WHITE].rook_kingside = G1; }},
      {"en-passant square nobody can take", [](Position* p) { p->ep_square = E3; }},
      {"history", [](Position* p) { p->history[0].hm_clock += 1; }},
  };
  std::unique_ptr<Position> pos(new Position{});
  std::vector<MoveEntry> area(3 * MAX_MOVES);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStartPosition(pos.get());
    SetMove(pos.get(), TextToMove("e2e4", pos.get()));
    PositionSnapshot before;
    before.Take(pos.get());
    ASSERT_EQ(AuditPosition(pos.get()), "");
    ASSERT_EQ(AuditMoves(pos.get(), area.data(), true), "");
    c.corrupt(pos.get());
    std::string found = AuditPosition(pos.get());
    if (found.empty()) found = before.Compare(pos.get());
    EXPECT_NE(found, "");
  }
}

TEST(RandomGames, StandardStartMakeUnmakeRestoresEverything) {
  GameRunner runner(0x5EED0001);
  const int games = GameCount(60);
  for (int g = 0; g < games; ++g)
    if (!runner.Play("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 400)) return;
  EXPECT_GT(runner.castlings, 0);
  EXPECT_GT(runner.en_passants, 0);
  EXPECT_GT(runner.promotions, 0);
}

TEST(RandomGames, Chess960StartsMakeUnmakeRestoresEverything) {
  GameRunner runner(0x5EED0960);
  const int games = GameCount(60);
  for (int g = 0; g < games; ++g)
    if (!runner.Play(Chess960StartFen(static_cast<int>(runner.rng() % 960)), 400)) return;
  EXPECT_GT(runner.castlings, 0);
  EXPECT_GT(runner.en_passants, 0);
  EXPECT_GT(runner.promotions, 0);
}

// Long games reach the far end of the history: a game that fills it up to the MAX_PLY
// entries the search needs still takes back cleanly.
TEST(RandomGames, GameAsLongAsTheHistoryAllows) {
  GameRunner runner(0x5EED4096);
  auto& pos = runner.pos;
  int version = FEN_STANDARD;
  // Kings and two blocked pawns, without captures, can neither mate nor stalemate; the
  // fifty-move rule is not the board's business.
  ASSERT_EQ(ParseFen(pos.get(), "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", &version), 1);
  runner.start.Take(pos.get());
  MoveList list;
  while (HistoryRoom(pos.get()) > MAX_PLY) {
    InitMoveList(&list, runner.area.data(), pos.get());
    GenerateLegalMoves(&list);
    ASSERT_GT(list.count, 0);
    // A king taking a pawn would free the other pawn; keep both on the board.
    std::vector<Move> quiet;
    for (const MoveEntry* e = list.begin; e != list.end; ++e)
      if (MoveCaptured(e->move) == 0) quiet.push_back(e->move);
    if (quiet.empty()) break;
    SetMove(pos.get(), quiet[runner.rng() % quiet.size()]);
  }
  EXPECT_EQ(HistoryRoom(pos.get()), MAX_PLY);
  EXPECT_EQ(AuditPosition(pos.get()), "");
  EXPECT_EQ(AuditMoves(pos.get(), runner.area.data(), true), "");
  while (pos->halfmove_count > 0) UnsetMove(pos.get());
  EXPECT_EQ(runner.start.Compare(pos.get()), "");
}

}  // namespace
