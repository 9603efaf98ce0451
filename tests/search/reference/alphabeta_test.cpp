// The reference engine's node searches.
#include <gtest/gtest.h>

#include "search/node.h"
#include "search/reference/search.h"
#include "search/root.h"
#include "search/search_support.h"
#include "search/ttable.h"

using search_test::EngineAt;
using search_test::FindMove;
using search_test::IsLegal;
using search_test::PrepareRoot;
using reference::SearchPV;
using reference::SearchZW;

namespace {

// Each text is looked up in the position reached so far, so the moves must come in playing order.
// They stay made on return. A text that matches no legal move ends only this helper, not the test
// that called it.
void PlayMoves(Engine* engine, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    const Move m = FindMove(&engine->pos, text);
    ASSERT_NE(m, NO_MOVE) << text;
    SetMove(&engine->pos, m);
  }
}

// Clears the stop flag before the call, since a check point would abort a search that is still
// marked stopped. The other limits keep the defaults that FreshEngine gave them.
int RunThink(Engine* engine, int depth) {
  engine->limits.depth = depth;
  engine->stopped = 0;
  return Think(engine);
}

}  // namespace

// mate_in counts the mating side's own moves; both the search depth and the expected score are
// worked out from it.
struct MateCase {
  const char* name;
  const char* fen;
  int mate_in;
  const char* first_move;  // only where the mating move is unique
};

// Mates for either side to move; a mate in n moves scores 30000 - (2n - 1).
const MateCase MATE_CASES[] = {
    {"white mates in 1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
    {"black mates in 1", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "a8a1"},
    {"white mates in 2", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2, nullptr},
    {"black mates in 2", "1r4k1/r7/8/8/8/8/8/7K b - - 0 1", 2, nullptr},
    {"white mates in 3", "1rr3k1/5ppp/8/8/8/3R4/3R1PPP/3Q2K1 w - - 0 1", 3, "d3d8"},
    {"black mates in 3", "3q2k1/3r1ppp/3r4/8/8/8/5PPP/1RR3K1 b - - 0 1", 3, "d6d1"},
};

TEST(Search, FindsMatesAtTheRightDistance) {
  for (const MateCase& c : MATE_CASES) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    // A mate in n takes 2n - 1 plies, so 2n + 2 leaves three to spare: for n = 3 the mate is five
    // plies deep, the limit is 8 and the score is 29995.
    ASSERT_EQ(RunThink(engine, 2 * c.mate_in + 2), 1);
    EXPECT_EQ(engine->pv_lines[0].score, MATE - (2 * c.mate_in - 1));
    if (c.first_move != nullptr) {
      EXPECT_EQ(engine->best_move, FindMove(&engine->pos, c.first_move));
    }
  }
}

TEST(Search, StalemateAndFiftyMovesScoreZero) {
  {
    SCOPED_TRACE("stalemated side to move at ply 1");
    Engine* engine = EngineAt("7k/8/8/8/8/8/8/K7 w - - 0 1");  // any root will do for the list
    PrepareRoot(engine);
    // Swaps the position after the root list was built. The node at ply 1 works from engine->pos,
    // so the root's moves need not match it.
    ASSERT_EQ(ParseFen(&engine->pos, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", &engine->fen_version), 1);
    EXPECT_EQ(SearchPV(-MATE, MATE, 1, 2, engine), 0);
    // The first argument is beta. With beta 1 a draw fails low, and the value must come back as 0
    // all the same.
    EXPECT_EQ(SearchZW(1, 1, 2, engine), 0);
  }
  {
    SCOPED_TRACE("mated, but the fifty-move rule came first");
    // The halfmove clock stands at 100, so IsDraw answers 1 and the node returns the draw although
    // Black is mated on the back rank. One ply fewer, as in the next block, and the mate counts.
    Engine* engine = EngineAt("R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80");
    EXPECT_EQ(IsDraw(&engine->pos), 1);
    PrepareRoot(engine);
    EXPECT_EQ(SearchPV(-MATE, MATE, 1, 3, engine), 0);
    EXPECT_EQ(SearchZW(1, 1, 3, engine), 0);
  }
  {
    SCOPED_TRACE("mated with 99 reversible moves: a loss");
    Engine* engine = EngineAt("R5k1/5ppp/8/8/8/8/8/6K1 b - - 99 80");
    EXPECT_EQ(IsDraw(&engine->pos), 0);
    PrepareRoot(engine);
    EXPECT_EQ(SearchPV(-MATE, MATE, 1, 3, engine), 1 - MATE);
  }
}

// Four knight moves bring the starting position back. Three plies are not enough; after the
// fourth, a single earlier occurrence makes IsDraw answer 2, where the fifty-move rule gives 1.
// The zero-window calls put the draw on either side of the bound: below beta 1 and equal to beta
// 0.
TEST(Search, RepetitionFourPliesBackIsADraw) {
  Engine* engine = EngineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PlayMoves(engine, {"g1f3", "g8f6", "f3g1"});
  EXPECT_EQ(IsDraw(&engine->pos), 0);
  PlayMoves(engine, {"f6g8"});
  EXPECT_EQ(IsDraw(&engine->pos), 2);
  PrepareRoot(engine);
  EXPECT_EQ(SearchPV(-MATE, MATE, 1, 4, engine), 0);
  EXPECT_EQ(SearchZW(1, 1, 4, engine), 0);
  EXPECT_EQ(SearchZW(0, 1, 4, engine), 0);
}

TEST(Search, DrawReturnEndsThePvRow) {
  Engine* engine = EngineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PlayMoves(engine, {"g1f3", "g8f6", "f3g1", "f6g8"});
  PrepareRoot(engine);
  // What an earlier sibling left in the row must not survive a draw return.
  Move* row = engine->state.plies[1].pv;
  // Rows are indexed by ply, so the line of a node at ply 1 starts in slot 1. The planted moves
  // are legal here, so a legality check alone would not expose them as leftovers.
  row[1] = FindMove(&engine->pos, "e2e4");
  row[2] = FindMove(&engine->pos, "d2d4");
  EXPECT_EQ(SearchPV(-MATE, MATE, 1, 4, engine), 0);
  EXPECT_EQ(row[1], NULL_MOVE);
}

TEST(Search, TableExactReturnGivesOnlyTheHashMove) {
  Engine* engine = EngineAt("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  PrepareRoot(engine);
  const Move hash = FindMove(&engine->pos, "f1b5");
  // The entry is deeper than the search asks for (10 against 5), and its score of 35 lies inside
  // the window (-100, 100), so the node can return it without searching.
  TTableStore(engine, 1, 10, BOUND_EXACT, 35, hash);
  Move* row = engine->state.plies[1].pv;
  Move* next = engine->state.plies[2].pv;
  next[2] = FindMove(&engine->pos, "d2d4");  // a stale continuation in the row below
  next[3] = 0;
  EXPECT_EQ(SearchPV(-100, 100, 1, 5, engine), 35);
  EXPECT_EQ(row[1], hash);
  // The line must end after the table's move. Copying the row below, as after a searched child,
  // would bring in the stale d2d4.
  EXPECT_EQ(row[2], NULL_MOVE);
}

// Other threads write the table too: a move from it enters the line only when it is legal.
TEST(Search, TableExactReturnDropsAMoveThatIsNotLegalHere) {
  struct MoveCase {
    const char* name;
    Move move;
    bool kept;
  };
  // White is to move. The second move belongs to a black knight, and the third needs the d1-h5
  // diagonal, where White's own knight stands on f3.
  const MoveCase cases[] = {
      {"a legal move", MakeMove(F1, B5, BISHOP), true},
      {"the other side's move", MakeMove(G8, F6, KNIGHT), false},
      {"a blocked queen move", MakeMove(D1, H5, QUEEN), false},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    PrepareRoot(engine);
    TTableStore(engine, 1, 10, BOUND_EXACT, 35, c.move);
    // An illegal move costs only the line, not the cutoff: the stored score is still returned, and
    // NULL_MOVE takes the move's place in the row.
    EXPECT_EQ(SearchPV(-100, 100, 1, 5, engine), 35);
    EXPECT_EQ(engine->state.plies[1].pv[1], c.kept ? c.move : NULL_MOVE);
  }
}

TEST(Search, NullMoveNeedsMoreThan900MaterialOnBothSides) {
  struct NullCase {
    const char* name;
    const char* fen;
    bool tried;
  };
  // The numbers in the names are sums of piece values: 520 for a rook and 100 for each pawn give
  // 920 with four pawns and 820 with three. In the last case White has 950 but Black only 820, and
  // one side below the limit is enough to rule the null move out.
  const NullCase cases[] = {
      {"kings and pawns", "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", false},
      {"a lone queen each (950)", "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", true},
      {"rook and four pawns each (920)", "r3k3/pppp4/8/8/8/8/PPPP4/R3K3 w - - 0 1", true},
      {"rook and three pawns each (820)", "r3k3/ppp5/8/8/8/8/PPP5/R3K3 w - - 0 1", false},
      {"queen against rook and three pawns", "r3k3/ppp5/8/8/8/8/8/3QK3 w - - 0 1", false},
  };
  for (const NullCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    engine->limits.depth = 5;
    engine->stopped = 0;
    // Iterate by hand: the driver zeroes the counters when it hands the engine back.
    PrepareRoot(engine);
    for (int d = 1; d <= 5; ++d) reference::RootIteration(engine, d);
    EXPECT_EQ(engine->state.stats.null_tries > 0, c.tried) << engine->state.stats.null_tries;
  }
}

// Every principal variation, whatever way its nodes ended, is legal move by move.
TEST(Search, PrincipalVariationsAreLegal) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "6k1/6p1/8/8/8/8/q7/4Q1K1 w - - 0 1",  // perpetual-check material
      "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    for (int multi_pv : {1, 3}) {
      SCOPED_TRACE(std::string(fen) + " multipv " + std::to_string(multi_pv));
      Engine* engine = EngineAt(fen);
      engine->multi_pv = multi_pv;
      ASSERT_EQ(RunThink(engine, 8), 1);
      for (int k = 0; k < multi_pv; ++k) {
        const PvLine& line = engine->pv_lines[k];
        // Depth 0 marks a record that was never filled, which happens when the position has fewer
        // legal moves than lines asked for.
        if (line.depth == 0) continue;
        int played = 0;
        for (int i = 0; i < MAX_PLY && line.moves[i] != 0; ++i) {
          ASSERT_TRUE(IsLegal(&engine->pos, line.moves[i])) << "line " << k << " move " << i;
          // Each move is played before the next is tested, because a later move is legal only in
          // the position that the earlier ones lead to.
          SetMove(&engine->pos, line.moves[i]);
          ++played;
        }
        // Takes back exactly the moves played, so that the next line is again checked from the
        // root position.
        for (int i = 0; i < played; ++i) UnsetMove(&engine->pos);
      }
    }
  }
}

TEST(Search, MatedSideScoresAgainstTheMate) {
  // Black to move, mated whatever it plays next move.
  Engine* engine = EngineAt("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  PrepareRoot(engine);
  // The root list was generated before this move, so the position now is that of a child node at
  // ply 1.
  SetMove(&engine->pos, FindMove(&engine->pos, "a1a8"));
  // At ply 1 Black is mated: 1 - 30000 for the mated side.
  EXPECT_EQ(SearchPV(-MATE, MATE, 1, 2, engine), 1 - MATE);
  // Beta is -29000 and the mate scores -29999, so the node fails low. It must return the mate
  // score itself and not the bound.
  EXPECT_EQ(SearchZW(-29000, 1, 2, engine), 1 - MATE);
  UnsetMove(&engine->pos);
}

// Both runs go through EngineAt and iterate depths 1 to 6 by hand, which leaves the node counter
// readable. Any state carried over from the first run that affects the search could make the
// second count differ.
TEST(Search, NodeCountRepeatsFromAnEmptyTable) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  int64_t counts[2];
  for (int64_t& count : counts) {
    Engine* engine = EngineAt(fen);
    InitSearch(engine);
    PrepareRoot(engine);
    for (int d = 1; d <= 6; ++d) reference::RootIteration(engine, d);
    count = engine->state.stats.nodes;
  }
  EXPECT_EQ(counts[0], counts[1]);
}

// Futility pruning and razoring read the flag that the parent ply left for the move that
// led here; the root never sets its flag, so ply 1 is never pruned.
TEST(Search, FutilityAndRazoringFollowTheParentFlag) {
  // futility and razoring are the counter values expected after one node: a reducible parent move
  // gives one futility prune at depth 1 or one razoring prune at depth 2, and a clear flag gives
  // neither.
  struct PruneCase {
    const char* name;
    int ply, depth;
    uint8_t parent_reducible;
    int64_t futility, razoring;
  };
  const PruneCase cases[] = {
      {"depth 1 below a reducible move", 2, 1, 1, 1, 0},
      {"depth 2 below a reducible move", 2, 2, 1, 0, 1},
      {"depth 1 below a check or a recapture", 2, 1, 0, 0, 0},
      {"depth 2 below a check or a recapture", 2, 2, 0, 0, 0},
      {"ply 1: the root's flag stays clear", 1, 1, 0, 0, 0},
  };
  for (const PruneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Black, a queen down, stands far below beta 0; with no material it gets no null move.
    Engine* engine = EngineAt("4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
    PrepareRoot(engine);
    SearchPly* plies = engine->state.plies;
    // A node at ply 2 is entered directly, so ply 1 needs a list of its own. It is empty and
    // begins where the root's entries end, which keeps the root's moves from being overwritten.
    InitMoveList(&plies[1].list, plies[0].list.end, &engine->pos);
    // The flag sits on the ply above the node. For the ply 1 case that is the root, whose flag is
    // written as 0.
    plies[c.ply - 1].reducible = c.parent_reducible;
    EXPECT_LT(SearchZW(0, c.ply, c.depth, engine), 0);
    EXPECT_EQ(engine->state.stats.futility_prunes, c.futility);
    EXPECT_EQ(engine->state.stats.razor_prunes, c.razoring);
    EXPECT_EQ(engine->state.stats.null_tries, 0);
    // A pruned node hands over before it generates its moves.
    EXPECT_EQ(plies[c.ply].list.count == 0, c.futility + c.razoring > 0);
    // Clears the flag again so that it is not left set in the engine's ply array for later
    // searches.
    plies[c.ply - 1].reducible = 0;
  }
}
