#include "search/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/search_support.h"

using search_test::EngineAt;
using search_test::FindMove;

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The ply-1 record over the root part of the entry area, generated and scored.
SearchPly* ScoredPly(Engine* engine, Move hash_move = 0) {
  SearchPly* ply = &engine->state.plies[1];
  InitMoveList(&ply->list, engine->state.entries, &engine->pos);
  ply->list.hash_move = hash_move;
  GenerateLegalMoves(&ply->list);
  ScoreMoves(ply);
  return ply;
}

std::vector<Move> PickAll(MoveList* list) {
  std::vector<Move> out;
  for (Move m; (m = PickMove(list)) != 0;) out.push_back(m);
  return out;
}

int32_t PstGain(const Position* pos, Move m) {
  const int32_t* t = pst[pos->side_to_move][MoveMoving(m) - 1];
  return t[MoveTo(m)] - t[MoveFrom(m)];
}

}  // namespace

TEST(Ordering, StartPositionSelectsThreeByPieceSquareGain) {
  Engine* engine = EngineAt(START_FEN);
  SearchPly* ply = ScoredPly(engine);
  MoveList* list = &ply->list;
  ASSERT_EQ(list->count, 20);
  EXPECT_EQ(list->sort_limit, 2);

  std::vector<Move> generated;
  for (MoveEntry* e = list->begin; e != list->end; ++e) generated.push_back(e->move);

  const std::vector<Move> picked = PickAll(list);
  ASSERT_EQ(picked.size(), 20u);
  EXPECT_EQ(list->picked, 20);

  // The first three are the best by piece-square gain, the earliest generated on ties.
  std::vector<Move> by_gain = generated;
  std::stable_sort(by_gain.begin(), by_gain.end(),
                   [&](Move a, Move b) { return PstGain(&engine->pos, a) > PstGain(&engine->pos, b); });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(picked[i], by_gain[i]) << i;

  // The rest come in stored order: the generation order changed only by the three swaps.
  std::vector<Move> stored = generated;
  for (int i = 0; i < 3; ++i) {
    const auto it = std::find(stored.begin() + i, stored.end(), picked[i]);
    std::iter_swap(stored.begin() + i, it);
  }
  EXPECT_EQ(picked, stored);
}

TEST(Ordering, TenGoodAndThirtyOtherMovesSelectFourteen) {
  Engine* engine = EngineAt(START_FEN);
  SearchPly* ply = &engine->state.plies[1];
  MoveList* list = &ply->list;
  InitMoveList(list, engine->state.entries, &engine->pos);
  // Ten pawn-takes-knight captures (good, no exchange needed) and thirty quiet knight moves.
  for (int i = 0; i < 10; ++i) (list->end++)->move = MakeMove(A2 + (i % 8), B3 + (i % 7), PAWN, KNIGHT);
  const int quiet_to[] = {A3, C3, D2, E2, F3, H3, D4, E4, F4, C4};
  for (int i = 0; i < 30; ++i) (list->end++)->move = MakeMove(i % 2 ? B1 : G1, quiet_to[i % 10] + 8 * (i / 10), KNIGHT);
  list->count = list->sort_limit = 40;
  ScoreMoves(ply);
  EXPECT_EQ(list->sort_limit, 10 + 30 / 8);

  std::vector<int32_t> scores_in_pick_order;
  for (int i = 0; i < 40; ++i) {
    const Move m = PickMove(list);
    ASSERT_NE(m, 0u);
    scores_in_pick_order.push_back(list->cursor[-1].score);
  }
  EXPECT_EQ(PickMove(list), 0u);
  // Fourteen by selection, best first; the others afterwards whatever their score.
  for (int i = 1; i < 14; ++i) EXPECT_GE(scores_in_pick_order[i - 1], scores_in_pick_order[i]) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scores_in_pick_order[i], piece_value[KNIGHT] - piece_value[PAWN]);
}

TEST(Ordering, HashMoveFirstEvenWhenItLoses) {
  Engine* engine = EngineAt("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1");
  const Move losing = FindMove(&engine->pos, "d1d5");
  ASSERT_NE(losing, NO_MOVE);
  engine->state.plies[1].mate_killers[0] = losing;  // the hash rule comes first
  SearchPly* ply = ScoredPly(engine, losing);
  for (MoveEntry* e = ply->list.begin; e != ply->list.end; ++e) {
    if (e->move == losing) {
      EXPECT_EQ(e->score, SCORE_HASH_MOVE);
    }
  }
  EXPECT_EQ(PickMove(&ply->list), losing);
  engine->state.plies[1].mate_killers[0] = 0;
}

TEST(Ordering, RuleScores) {
  struct RuleCase {
    const char* name;
    const char* fen;
    const char* move;
    int32_t score;
  };
  const RuleCase cases[] = {
      {"castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", SCORE_CASTLING},
      {"queen promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", SCORE_QUEEN_PROMOTION},
      {"knight promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", KNIGHT - 32768},
      {"rook promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", ROOK - 32768},
      {"pawn takes queen", "4k3/4p3/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 850},
      {"king captures", "4k3/8/8/8/8/3r4/3K4/8 w - - 0 1", "d2d3", 520},
      {"queen takes defended pawn", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -850},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    const Move m = FindMove(&engine->pos, c.move);
    ASSERT_NE(m, NO_MOVE);
    SearchPly* ply = ScoredPly(engine);
    bool seen = false;
    for (MoveEntry* e = ply->list.begin; e != ply->list.end; ++e)
      if (e->move == m) {
        EXPECT_EQ(e->score, c.score);
        seen = true;
      }
    EXPECT_TRUE(seen);
  }
}

TEST(Ordering, KillerScoresFiftyAndMateKillerRanksBelowHash) {
  Engine* engine = EngineAt(START_FEN);
  const Move killer = FindMove(&engine->pos, "a2a3");
  const Move mate_killer = FindMove(&engine->pos, "h2h3");
  const Move hash = FindMove(&engine->pos, "b1a3");
  SearchPly* ply = &engine->state.plies[1];
  ply->killers[1] = killer;
  ply->mate_killers[1] = mate_killer;
  ScoredPly(engine, hash);
  EXPECT_EQ(PickMove(&ply->list), hash);
  EXPECT_EQ(PickMove(&ply->list), mate_killer);
  EXPECT_EQ(PickMove(&ply->list), killer);
  ply->killers[1] = ply->mate_killers[1] = 0;
}

TEST(Ordering, TiesGoToTheEarlierEntry) {
  Engine* engine = EngineAt(START_FEN);
  MoveList list;
  MoveEntry entries[5];
  InitMoveList(&list, entries, &engine->pos);
  for (Move m = 0x8000; m < 0x8005; ++m) *list.end++ = MoveEntry{m, 7};
  list.count = 5;
  list.sort_limit = 5;
  for (Move m = 0x8000; m < 0x8005; ++m) EXPECT_EQ(PickMove(&list), m);
  EXPECT_EQ(PickMove(&list), 0u);
}

TEST(Ordering, OnlyDiscardedEntriesYieldNothing) {
  Engine* engine = EngineAt(START_FEN);
  for (int limit : {4, 0}) {
    SCOPED_TRACE(limit);
    MoveList list;
    MoveEntry entries[4];
    InitMoveList(&list, entries, &engine->pos);
    for (int i = 0; i < 4; ++i) *list.end++ = MoveEntry{NULL_MOVE, NO_SCORE};
    list.count = 4;
    list.sort_limit = limit;
    list.picked = limit + (limit == 0);  // 0: selection already used up
    EXPECT_EQ(PickMove(&list), 0u);
  }
}

TEST(Ordering, KillerSlotUpdateRule) {
  Move slots[2] = {0, 0};
  UpdateKillerSlots(slots, 11);
  EXPECT_EQ(slots[0], 11u);
  EXPECT_EQ(slots[1], 0u);
  UpdateKillerSlots(slots, 22);  // replaces A; the old A is not moved to B
  EXPECT_EQ(slots[0], 22u);
  EXPECT_EQ(slots[1], 0u);
  UpdateKillerSlots(slots, 22);  // already in A: B receives it
  EXPECT_EQ(slots[1], 22u);
}

// The engine's slots hold the two latest distinct killers, newest first.
TEST(Ordering, KillerSlotShiftRule) {
  Move slots[2] = {0, 0};
  const Move updates[] = {11, 11, 22, 22, 33, 11};
  const Move expected[][2] = {{11, 0}, {11, 0}, {22, 11}, {22, 11}, {33, 22}, {11, 33}};
  for (int i = 0; i < 6; ++i) {
    ShiftKillerSlots(slots, updates[i]);
    EXPECT_EQ(slots[0], expected[i][0]) << i;
    EXPECT_EQ(slots[1], expected[i][1]) << i;
  }
}

// The quiet move that refuted the previous move comes right after the killers and castling,
// ahead of every quiet move the histories favour; never twice as a killer.
TEST(Ordering, CounterMoveFollowsTheKillers) {
  Engine* engine = EngineAt(START_FEN);
  SearchState* state = &engine->state;
  // The previous move, as the continuation records keep it: a black knight to f6.
  state->plies[0].move_piece = static_cast<int16_t>(BLACK * 6 + KNIGHT - 1);
  state->plies[0].move_to = F6;
  const Move counter = FindMove(&engine->pos, "e2e4");
  const Move killer = FindMove(&engine->pos, "d2d4");
  const Move favoured = FindMove(&engine->pos, "g1f3");
  *CounterSlot(state, 1) = counter;
  SearchPly* ply = &state->plies[1];
  ply->killers[0] = killer;
  state->history.butterfly[WHITE][MoveFrom(favoured)][MoveTo(favoured)] = HISTORY_LIMIT;
  InitMoveList(&ply->list, state->entries, &engine->pos);
  GenerateLegalMoves(&ply->list);
  ScoreMovesByHistory(state, 1);
  {
    const std::vector<Move> order = PickAll(&ply->list);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], killer);
    EXPECT_EQ(order[1], counter);
  }
  // A counter move that is also a killer keeps its killer's place.
  ply->killers[0] = counter;
  InitMoveList(&ply->list, state->entries, &engine->pos);
  GenerateLegalMoves(&ply->list);
  ScoreMovesByHistory(state, 1);
  const std::vector<Move> order = PickAll(&ply->list);
  EXPECT_EQ(order[0], counter);
  EXPECT_EQ(order[1], favoured);
}

// Entries are 16 bits wide: no run of the largest rewards and penalties may carry one past
// them, or an entry would wrap to the other sign.
TEST(History, UpdatesStayWithinSixteenBits) {
  constexpr int32_t largest = HISTORY_BONUS_MAX;
  const struct {
    const char* name;
    int32_t (*bonus)(int step);
  } runs[] = {
      {"rewards", [](int) { return largest; }},
      {"penalties", [](int) { return -largest; }},
      {"alternating", [](int step) { return step % 2 == 0 ? largest : -largest; }},
      {"small after large", [](int step) { return step < 20 ? largest : -16; }},
  };
  for (const auto& run : runs) {
    for (const int32_t start : {-23200, -16384, 0, 16384, 23200}) {
      SCOPED_TRACE(std::string(run.name) + " from " + std::to_string(start));
      HistoryValue entry = static_cast<HistoryValue>(start);
      int32_t wide = start;  // the same update in 32 bits
      for (int step = 0; step < 60; ++step) {
        const int32_t b = run.bonus(step);
        AddHistory(&entry, b);
        wide += b - wide * (b < 0 ? -b : b) / HISTORY_LIMIT;
        ASSERT_EQ(entry, wide);
        ASSERT_LE(wide < 0 ? -wide : wide, 32767);
      }
    }
  }
}
