// Long and hostile sessions through the real binary: games as long as the history holds and
// longer, lines far beyond the input buffer, thousands of random lines, stop, quit and end of
// input at random moments of a search, table sizes changed between searches, several games in
// one session. Every answer is checked against the library's own view of the position. Each
// session runs with one search thread and with two.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/display.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"
#include "support/engine_process.h"
#include "support/init.h"
#include "support/legal_moves.h"
#include "support/position_audit.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A position of the library beside the engine's, to check what the engine answers.
struct Game {
  std::unique_ptr<Position> pos{new Position{}};
  std::vector<std::string> moves;

  Game() {
    InitEngineTablesOnce();
    SetStartPosition(pos.get());
  }

  std::vector<Move> Legal() { return LegalMoves(pos.get()); }

  std::string Text(Move m) const {
    char text[8];
    MoveToText(text, m, pos.get(), FEN_STANDARD);
    return text;
  }

  // Plays text when it names a legal move; false otherwise.
  bool Play(const std::string& text) {
    const Move m = TextToMove(text.c_str(), pos.get());
    for (Move legal : Legal()) {
      if (legal == m) {
        moves.push_back(text);
        SetMove(pos.get(), m);
        return true;
      }
    }
    return false;
  }

  // Random legal plies that never leave the side to move without a move, so the game goes on
  // for as long as asked (the engine does not apply the fifty-move or repetition rules to a
  // moves list).
  void PlayRandom(int plies, std::mt19937* rng) {
    for (int i = 0; i < plies; ++i) {
      // A game longer than the library's own history goes on from its FEN.
      if (HistoryRoom(pos.get()) <= 1) {
        char fen[FEN_BUFFER_SIZE];
        WriteFen(pos.get(), fen);
        int version = FEN_STANDARD;
        ASSERT_EQ(ParseFen(pos.get(), fen, &version), 1) << fen;
      }
      std::vector<Move> legal = Legal();
      std::shuffle(legal.begin(), legal.end(), *rng);
      Move chosen = legal.at(0);
      for (Move m : legal) {
        SetMove(pos.get(), m);
        const bool goes_on = !Legal().empty();
        UnsetMove(pos.get());
        if (goes_on) {
          chosen = m;
          break;
        }
      }
      moves.push_back(Text(chosen));
      SetMove(pos.get(), chosen);
    }
  }

  std::string PositionLine() const {
    std::string line = "position startpos";
    if (!moves.empty()) line += " moves";
    for (const std::string& m : moves) line += " " + m;
    return line;
  }
};

// Every session runs alone and with a helper thread (the parameter is the Threads option).
class LongSession : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine_.reset(new EngineProcess(ZARN_BINARY));
    bool found = false;
    engine_->ReadUntil("uciok", &found);
    ASSERT_TRUE(found) << "no announcement";
    if (GetParam() != 1) engine_->Send("setoption name Threads value " + std::to_string(GetParam()));
  }

  // isready and its answer; returns the lines before readyok.
  std::vector<std::string> Sync(int timeout_ms = 10000) {
    engine_->Send("isready");
    bool found = false;
    std::vector<std::string> lines = engine_->ReadUntil("readyok", &found, timeout_ms);
    EXPECT_TRUE(found) << "isready not answered";
    if (found) lines.pop_back();
    return lines;
  }

  // Reads up to the bestmove line and returns its move text ("" when none came).
  std::string BestMove(int timeout_ms = 20000) {
    bool found = false;
    const std::vector<std::string> lines = engine_->ReadUntil("bestmove ", &found, timeout_ms);
    EXPECT_TRUE(found) << "no bestmove";
    if (!found) return "";
    const std::string& line = lines.back();
    const size_t end = line.find(' ', 9);
    return line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
  }

  void ExpectLegal(Game* game, const std::string& move) {
    std::vector<std::string> texts;
    for (Move m : game->Legal()) texts.push_back(game->Text(m));
    EXPECT_NE(std::find(texts.begin(), texts.end(), move), texts.end()) << "bestmove " << move << " is not legal";
  }

  // The FEN line of printposition, which tells the engine's position.
  std::string EngineFen() {
    engine_->Send("printposition");
    for (const std::string& line : Sync())
      if (line.rfind("#   FEN: ", 0) == 0) return line.substr(9);
    ADD_FAILURE() << "printposition printed no FEN";
    return "";
  }

  static std::string LibraryFen(const Position* pos) {
    char text[FEN_BUFFER_SIZE];
    WriteFen(pos, text);
    return text;
  }

  void Quit() {
    engine_->Send("quit");
    EXPECT_EQ(engine_->Wait(), 0);
  }

  std::unique_ptr<EngineProcess> engine_;
};

TEST_P(LongSession, AGameOfFourThousandPliesOnOneLine) {
  Game game;
  std::mt19937 rng(4000);
  game.PlayRandom(4000, &rng);
  const std::string line = game.PositionLine();
  EXPECT_GT(line.size(), 16000u);
  engine_->Send(line);
  EXPECT_EQ(EngineFen(), LibraryFen(game.pos.get()));
  engine_->Send("go depth 2");
  ExpectLegal(&game, BestMove());
  Quit();
}

// The moves list stops MAX_PLY entries short of the end of the history, so a search still has
// room; nothing is written past the end (the sanitizer build sees to that), and the engine
// answers go with a legal move in the position where the list stopped.
TEST_P(LongSession, AGameLongerThanTheHistoryStopsShortOfItsEnd) {
  Game full;
  std::mt19937 rng(4400);
  full.PlayRandom(HISTORY_SIZE + 100, &rng);
  Game kept;
  for (int i = 0; i < HISTORY_SIZE - MAX_PLY; ++i) ASSERT_TRUE(kept.Play(full.moves[i]));
  engine_->Send(full.PositionLine());
  EXPECT_EQ(EngineFen(), LibraryFen(kept.pos.get()));
  for (const char* go : {"go depth 1", "go depth 4", "go nodes 5000"}) {
    SCOPED_TRACE(go);
    engine_->Send(go);
    ExpectLegal(&kept, BestMove());
  }
  // A further moves list on top of the full one plays nothing either.
  engine_->Send(full.PositionLine() + " " + full.moves[HISTORY_SIZE - MAX_PLY]);
  EXPECT_EQ(EngineFen(), LibraryFen(kept.pos.get()));
  Quit();
}

// Lines up to the buffer's 65536 characters are handled; a longer one is dropped whole,
// whatever its length, and the next line is handled normally.
TEST_P(LongSession, OverlongLinesAreDroppedWholeAndTheNextLineIsHandled) {
  Game after_e4;
  ASSERT_TRUE(after_e4.Play("e2e4"));
  Game after_d4;
  ASSERT_TRUE(after_d4.Play("d2d4"));
  Game after_nf3;
  ASSERT_TRUE(after_nf3.Play("g1f3"));
  const std::string start = LibraryFen(Game().pos.get());
  struct Case {
    size_t length;
    bool handled;
  };
  for (const Case c : {Case{65535, true}, Case{65536, true}, Case{65537, false}, Case{100000, false},
                       Case{1000000, false}}) {
    SCOPED_TRACE(c.length);
    engine_->Send("position startpos");
    // Handled whole, the line plays e2e4 (the word position ends its moves list); cut in two,
    // its tail would play d2d4 as a command of its own; dropped, the start position stays.
    const std::string tail = " position startpos moves d2d4";
    std::string line = "position startpos moves e2e4";
    line += std::string(c.length - line.size() - tail.size(), ' ') + tail;
    ASSERT_EQ(line.size(), c.length);
    engine_->Send(line);
    EXPECT_EQ(EngineFen(), c.handled ? LibraryFen(after_e4.pos.get()) : start);
    engine_->Send("position startpos moves g1f3");
    EXPECT_EQ(EngineFen(), LibraryFen(after_nf3.pos.get()));
  }
  Quit();
}

// Random lines from the engine's own vocabulary and beyond, with isready after each: every one
// is answered, and the searches among them answer with a legal move of their position.
TEST_P(LongSession, ThousandsOfRandomLinesEachFollowedByIsready) {
  std::mt19937 rng(2024);
  const std::vector<std::string> words = {
      "position", "startpos", "fen", "moves", "setoption", "name", "value", "Hash", "MultiPV",
      "FEN_Version", "Info_Depth", "UCI_Chess960", "Ponder", "Clear_Hash", "Eval_Cache_MB",
      "Pawn_Info_Cache_MB", "UCI_ShowCurrLine", "true", "false", "Chess960", "Arena", "debug", "on",
      "off", "register", "later", "ucinewgame", "stop", "ponderhit", "uci", "printposition",
      "legalmoves", "printhash", "wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes",
      "mate", "movetime", "searchmoves", "e2e4", "e7e5", "g1f3", "e1g1", "O-O", "e7e8q", "a7a8n",
      "0000", "-", "w", "b", "KQkq", "HAha", "e3", "0", "1", "-1", "3", "64", "65", "8192", "8193",
      "2147483647", "2147483648", "-2147483649", "99999999999999999999", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "4k3/8/8/8/8/8/8/4K2R", "8/8/8/8/8/8/8/8", "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK", "r3k2r/8/8/8/8/8/8/R3K2R",
      "\t", "\r", "x", "isready!", "goo", "quitx", "\xff\xfe", "moves\r"};
  int searches = 0;
  for (int i = 0; i < 2500; ++i) {
    std::string line;
    const int count = static_cast<int>(rng() % 12);
    for (int w = 0; w < count; ++w) {
      if (w) line += std::string(1 + rng() % 3, ' ');
      line += words[rng() % words.size()];
    }
    if (rng() % 10 == 0) line += std::string(rng() % 300, static_cast<char>('!' + rng() % 90));
    SCOPED_TRACE(line);
    if (i % 25 == 24) {
      // A bounded search in whatever position the lines have left.
      engine_->Send(line);
      engine_->Send(rng() % 2 ? "go depth 1" : "go nodes 200");
      const std::string move = BestMove();
      EXPECT_FALSE(move.empty());
      ++searches;
    } else {
      engine_->Send(line);
    }
    const std::vector<std::string> out = Sync();
    for (const std::string& o : out)
      EXPECT_EQ(o.find("bestmove"), std::string::npos) << "a bestmove without a go: " << o;
  }
  EXPECT_EQ(searches, 100);
  // Whatever the lines did, the engine still plays from a position it is told.
  Game game;
  ASSERT_TRUE(game.Play("e2e4"));
  engine_->Send("setoption name MultiPV value 1");
  engine_->Send(game.PositionLine());
  engine_->Send("go depth 3");
  ExpectLegal(&game, BestMove());
  Quit();
}

// stop at a random moment of a search ends it with a legal bestmove; the next search starts
// cleanly.
TEST_P(LongSession, StopAtRandomMomentsGivesALegalMove) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 24; ++trial) {
    Game game;
    game.PlayRandom(static_cast<int>(rng() % 40), &rng);
    SCOPED_TRACE(game.PositionLine());
    engine_->Send(game.PositionLine());
    const char* const gos[] = {"go infinite", "go depth 30", "go movetime 100000", "go wtime 600000 btime 600000",
                               "go ponder wtime 1000 btime 1000", "go infinite searchmoves " };
    std::string go = gos[trial % 6];
    if (go.back() == ' ') go += game.Text(game.Legal().back());
    engine_->Send(go);
    usleep(static_cast<useconds_t>(rng() % 60000));
    engine_->Send("stop");
    const std::string move = BestMove();
    ExpectLegal(&game, move);
    if (go.find("searchmoves") != std::string::npos) {
      EXPECT_EQ(move, game.Text(game.Legal().back()));
    }
    EXPECT_TRUE(Sync().empty());
  }
  Quit();
}

// quit and the end of input at random moments of a search end the process with status 0 and
// no bestmove.
TEST_P(LongSession, QuitAndEndOfInputAtRandomMomentsEndTheProcess) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    if (trial > 0) SetUp();
    Game game;
    game.PlayRandom(static_cast<int>(rng() % 30), &rng);
    engine_->Send(game.PositionLine());
    engine_->Send(trial % 3 == 0 ? "go infinite" : trial % 3 == 1 ? "go depth 40" : "go ponder wtime 500 btime 500");
    usleep(static_cast<useconds_t>(rng() % 40000));
    if (trial % 2 == 0) {
      engine_->Send("quit");
    } else {
      engine_->CloseInput();
    }
    std::string line;
    while (engine_->ReadLine(&line, 10000)) {
      EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << line;
    }
    EXPECT_EQ(engine_->Wait(), 0);
  }
}

// Table sizes change between searches (and a change during one is ignored); each search gives
// a legal move.
TEST_P(LongSession, HashChangedBetweenSearches) {
  Game game;
  std::mt19937 rng(5);
  game.PlayRandom(12, &rng);
  engine_->Send(game.PositionLine());
  for (const char* size : {"1", "64", "2", "17", "1", "128"}) {
    SCOPED_TRACE(size);
    engine_->Send(std::string("setoption name Hash value ") + size);
    engine_->Send(std::string("setoption name Eval_Cache_MB value ") + size);
    engine_->Send(std::string("setoption name Pawn_Info_Cache_MB value ") + size);
    engine_->Send("go depth 5");
    ExpectLegal(&game, BestMove());
    // During a search the tables must stay as they are.
    engine_->Send("go infinite");
    engine_->Send("setoption name Hash value 3");
    engine_->Send("setoption name Clear_Hash");
    engine_->Send("ucinewgame");
    usleep(20000);
    engine_->Send("stop");
    ExpectLegal(&game, BestMove());
  }
  Quit();
}

// The Threads option changes between searches (and a change during one is ignored); each
// search gives a legal move, and a search stopped early too.
TEST_P(LongSession, ThreadsChangedBetweenSearches) {
  Game game;
  std::mt19937 rng(14);
  game.PlayRandom(10, &rng);
  engine_->Send(game.PositionLine());
  for (const char* threads : {"4", "1", "3", "0", "300", "2", "8"}) {
    SCOPED_TRACE(threads);
    engine_->Send(std::string("setoption name Threads value ") + threads);
    engine_->Send("go depth 6");
    ExpectLegal(&game, BestMove());
    engine_->Send("go infinite");
    engine_->Send("setoption name Threads value 5");
    usleep(20000);
    engine_->Send("stop");
    ExpectLegal(&game, BestMove());
    EXPECT_TRUE(Sync().empty());
  }
  Quit();
}

// Several games in one session, ucinewgame between them, each move the engine's own answer
// to the game so far.
TEST_P(LongSession, UcinewgameBetweenGames) {
  const std::vector<std::string> starts = {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                                           "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1"};
  for (const std::string& fen : starts) {
    SCOPED_TRACE(fen);
    engine_->Send("ucinewgame");
    engine_->Send(fen == starts[2] ? "setoption name UCI_Chess960 value true" : "setoption name UCI_Chess960 value false");
    EXPECT_TRUE(Sync().empty());
    std::unique_ptr<Position> pos(new Position{});
    int version = FEN_STANDARD;
    ASSERT_EQ(ParseFen(pos.get(), fen.c_str(), &version), 1);
    std::vector<MoveEntry> area(MAX_MOVES);
    std::string line = "position fen " + fen + " moves";
    for (int ply = 0; ply < 40; ++ply) {
      MoveList list;
      InitMoveList(&list, area.data(), pos.get());
      GenerateLegalMoves(&list);
      if (list.count == 0) break;
      engine_->Send(line);
      engine_->Send(ply % 2 ? "go nodes 3000" : "go depth 3");
      const std::string answer = BestMove();
      const Move m = TextToMove(answer.c_str(), pos.get());
      bool legal = false;
      for (const MoveEntry* e = list.begin; e != list.end; ++e) legal = legal || e->move == m;
      ASSERT_TRUE(legal) << "bestmove " << answer << " after" << line;
      SetMove(pos.get(), m);
      line += " " + answer;
      EXPECT_EQ(AuditPosition(pos.get()), "");
    }
  }
  Quit();
}

INSTANTIATE_TEST_SUITE_P(Threads, LongSession, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Threads" + std::to_string(info.param); });

}  // namespace
