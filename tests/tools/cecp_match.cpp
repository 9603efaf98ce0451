// A small CECP (XBoard protocol 2) game driver: it plays the GUI's part between two engines,
// keeps both clocks, and checks every move with this engine's own move generator.
//
//   cecp_match [options] "ENGINE A COMMAND" "ENGINE B COMMAND"
//     --games N        games to play, colours alternating (default 2)
//     --level "M B I"  time control as for the level command (default "0 0:20 1")
//     --frc            Chess960 games from random start positions (needs setboard)
//     --ponder         send "hard" instead of "easy"
//     --max-plies N    adjudicate a draw after N plies (default 400)
//     --log FILE       write the whole conversation to FILE
//
// Exit status 0 when every game ended by the rules with legal moves and no engine overran its
// clock; 1 otherwise. One line per game and a summary are printed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/display.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "movegen/movelist.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Steady time does not jump when the system clock is set. The values are good only for differences
// and deadlines within this run.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

// Null means that no log is kept.
FILE* conversation_log = nullptr;

// dir is "<" for a line sent to the engine and ">" for one read from it.
void Log(const std::string& who, const char* dir, const std::string& line) {
  if (conversation_log != nullptr) std::fprintf(conversation_log, "%lld %s %s %s\n", NowMs(), who.c_str(), dir, line.c_str());
}

// A child process started through the shell, spoken to over pipes.
class Child {
 public:
  Child(const std::string& command, const std::string& name) : name_(name) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) std::exit(2);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      const int null_fd = open("/dev/null", O_WRONLY);
      if (null_fd >= 0) dup2(null_fd, 2);
      // The copies on descriptors 0 and 1 are enough. If the engine kept in_pipe[1] open, it would
      // hold its own input open and never see it end.
      close(in_pipe[0]);
      close(in_pipe[1]);
      close(out_pipe[0]);
      close(out_pipe[1]);
      // The inner exec replaces the shell with the engine, so pid_ names the engine itself and a
      // kill reaches it.
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
      // the parent, which would otherwise be flushed twice.
      _exit(127);
    }
    // The parent must drop the engine's ends. With out_pipe[1] still open here, read would never
    // report end of output after the engine exits.
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_ = in_pipe[1];
    from_ = out_pipe[0];
  }
  ~Child() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    int status = 0;
    // Closing its input asks the engine to leave; it gets up to 100 waits of 20 ms, about two
    // seconds. Once it has been reaped, the next waitpid returns -1 instead of 0 and the kill is
    // skipped.
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  void Send(const std::string& line) {
    Log(name_, "<", line);
    const std::string text = line + "\n";
    size_t done = 0;
    // A pipe may accept only part of the text, so the rest is offered again. A write error just
    // ends the send; a dead engine shows up later as end of output in ReadLine.
    while (done < text.size()) {
      const ssize_t n = write(to_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Next line, or false at the deadline or at end of output.
  bool ReadLine(std::string* line, long long deadline_ms) {
    // The buffer is searched before the end and deadline tests, so lines that have already arrived
    // are still delivered after either. One read can bring several lines or part of one, and the
    // remainder stays in buffer_.
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        if (!line->empty() && line->back() == '\r') line->pop_back();
        buffer_.erase(0, nl + 1);
        Log(name_, ">", *line);
        return true;
      }
      if (eof_) return false;
      const long long left = deadline_ms - NowMs();
      if (left <= 0) return false;
      pollfd pfd{from_, POLLIN, 0};
      // Timeouts and interrupted calls both go round again, where the deadline test decides.
      if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) {
        eof_ = true;
        continue;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Becomes true only after ReadLine has run into the end of output, so an engine that died since
  // the last read still counts as running.
  bool Ended() const { return eof_; }

 private:
  std::string name_;
  int pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string buffer_;
  bool eof_ = false;
};

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// One player: its process, the features it announced and its ping counter.
struct Engine {
  std::string name;
  Child child;
  std::map<std::string, std::string> features;
  int ping_number = 0;

  Engine(const std::string& command, const std::string& label) : name(label), child(command, label) {}

  // fallback stands in for a feature the engine never announced, so each caller supplies the
  // default it wants. Any value other than "1" counts as off.
  bool Feature(const std::string& key, const std::string& fallback) const {
    auto it = features.find(key);
    return (it == features.end() ? fallback : it->second) == "1";
  }

  // Parses "feature a=1 b="x y" ..." and answers each one.
  void ReadFeatures(const std::string& line) {
    // Walks key=value pairs. In 'feature ping=1 myname="My Engine"' the first value ends at the
    // space and the second at the closing quote; a missing quote makes the value run to the end of
    // the line.
    size_t i = std::strlen("feature");
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      const size_t eq = line.find('=', i);
      if (eq == std::string::npos) break;
      const std::string key = line.substr(i, eq - i);
      std::string value;
      i = eq + 1;
      if (i < line.size() && line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        value = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? line.size() : close + 1;
      } else {
        const size_t end = line.find(' ', i);
        value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? line.size() : end;
      }
      features[key] = value;
      // done marks the end of the list and gets no answer.
      if (key == "done") continue;
      // This driver sends no signals and only coordinate moves.
      const bool refuse = (key == "san" && value == "1") || ((key == "sigint" || key == "sigterm") && value == "1");
      child.Send((refuse ? "rejected " : "accepted ") + key);
    }
  }

  bool Handshake() {
    child.Send("xboard");
    child.Send("protover 2");
    // A protocol-2 engine sends features at once; without any within two seconds it has none.
    const long long start = NowMs();
    std::string line;
    bool any_feature = false;
    // Both limits count from start: two seconds for the first feature line, ten in all once one
    // has come. Reading stops early at done=1.
    while (child.ReadLine(&line, any_feature ? start + 10000 : start + 2000)) {
      if (StartsWith(line, "feature")) {
        any_feature = true;
        ReadFeatures(line);
        if (features.count("done") && features["done"] == "1") break;
      }
    }
    // Only the printed name grows; the log keeps the short label that Child was given.
    if (features.count("myname")) name += " (" + features["myname"] + ")";
    return !child.Ended();
  }

  // Drops everything up to the answer of a fresh ping (or waits a little without ping).
  void Sync(int timeout_ms = 10000) {
    std::string line;
    if (!Feature("ping", "0")) {
      // The deadline is renewed on each call, so this ends after 300 ms of silence, however many
      // lines come before.
      while (child.ReadLine(&line, NowMs() + 300)) {
      }
      return;
    }
    // A new number each time keeps a late pong to an earlier ping from ending the wait.
    const std::string pong = "pong " + std::to_string(++ping_number);
    child.Send("ping " + std::to_string(ping_number));
    const long long deadline = NowMs() + timeout_ms;
    while (child.ReadLine(&line, deadline)) {
      if (line == pong) return;
    }
  }
};

// The game as the driver, acting as arbiter, sees it.
class Board {
 public:
  void SetFen(const std::string& fen) {
    int version = 0;
    if (!ParseFen(&pos_, fen.c_str(), &version)) {
      std::fprintf(stderr, "driver: bad FEN %s\n", fen.c_str());
      std::exit(2);
    }
    keys_.clear();
    // The start position counts as its own first occurrence, so returning to it twice makes three.
    keys_[pos_.poskey] = 1;
  }
  // The legal move that text names, or 0.
  Move Legal(const std::string& text) {
    // Reading the text is not proof of legality, so the move must also appear in the generated
    // list.
    const Move wanted = TextToMove(text.c_str(), &pos_);
    if (wanted == NO_MOVE) return 0;
    MoveList list;
    InitMoveList(&list, entries_, &pos_);
    GenerateLegalMoves(&list);
    for (const MoveEntry* e = list.begin; e != list.end; ++e) {
      // The en-passant flag is ignored in the comparison, and the generator's own move is returned
      // so that SetMove gets the right flag. Castling moves must match exactly.
      if (e->move == wanted || (!IsCastlingMove(e->move) && (e->move & ~EP_FLAG) == (wanted & ~EP_FLAG))) {
        return e->move;
      }
    }
    return 0;
  }
  void Play(Move m) {
    SetMove(&pos_, m);
    // Counted after the move, under the key of the position it leads to.
    ++keys_[pos_.poskey];
  }
  int LegalCount() {
    MoveList list;
    InitMoveList(&list, entries_, &pos_);
    GenerateLegalMoves(&list);
    return static_cast<int>(list.end - list.begin);
  }
  bool InsufficientMaterial() const {
    for (int c = 0; c < 2; ++c) {
      // A single pawn, rook or queen on either side can still lead to mate.
      if (pos_.pieces[c][PAWN] | pos_.pieces[c][ROOK] | pos_.pieces[c][QUEEN]) return false;
    }
    const int minors = __builtin_popcountll(pos_.pieces[0][KNIGHT] | pos_.pieces[0][BISHOP] |
                                            pos_.pieces[1][KNIGHT] | pos_.pieces[1][BISHOP]);
    // Bare kings, or one knight or bishop on the whole board, cannot mate. With two minor pieces
    // the game goes on.
    return minors <= 1;
  }
  bool Threefold() const {
    auto it = keys_.find(pos_.poskey);
    return it != keys_.end() && it->second >= 3;
  }
  std::string Fen() const {
    char text[FEN_BUFFER_SIZE];
    WriteFen(&pos_, text);
    return text;
  }
  Position* pos() { return &pos_; }

 private:
  Position pos_;
  MoveEntry entries_[MAX_MOVES];
  std::map<uint64_t, int> keys_;
};

// A random Chess960 start position, castling in X-FEN or Shredder letters.
std::string Chess960Fen(std::mt19937* rng, bool shredder) {
  char rank[8];
  std::memset(rank, 0, sizeof rank);
  // Lists the empty squares of the rank; a negative parity means squares of both colours.
  auto free_squares = [&](int parity) {
    std::vector<int> v;
    for (int i = 0; i < 8; ++i) {
      if (rank[i] == 0 && (parity < 0 || i % 2 == parity)) v.push_back(i);
    }
    return v;
  };
  auto place = [&](char piece, int parity) {
    auto v = free_squares(parity);
    rank[v[(*rng)() % v.size()]] = piece;
  };
  // The bishops go first, one on each square colour, while both colours surely have room. Placing
  // other pieces earlier could fill all four squares of one colour.
  place('b', 0);
  place('b', 1);
  place('q', -1);
  place('n', -1);
  place('n', -1);
  // Filling the last three squares from left to right puts the king between the rooks, as Chess960
  // requires.
  auto v = free_squares(-1);  // three left: rook, king, rook in that order
  rank[v[0]] = 'r';
  rank[v[1]] = 'k';
  rank[v[2]] = 'r';
  std::string black(rank, 8);
  std::string white = black;
  for (char& c : white) c = static_cast<char>(c - 'a' + 'A');
  std::string castling = "KQkq";
  if (shredder) {
    // The higher file is the king-side rook. With 1, 4 and 6 left, the rooks are on the b- and
    // g-files and the field reads "GBgb".
    const char hi = static_cast<char>('a' + v[2]);
    const char lo = static_cast<char>('a' + v[0]);
    castling = {static_cast<char>(hi - 'a' + 'A'), static_cast<char>(lo - 'a' + 'A'), hi, lo};
  }
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w " + castling + " - 0 1";
}

struct Options {
  int games = 2;
  std::string level = "0 0:20 1";
  bool frc = false;
  bool ponder = false;
  int max_plies = 400;
  std::string commands[2];
};

// moves is the length of a session after which base_ms is added again; 0 means one base time for
// the whole game.
struct TimeControl {
  int moves = 0;
  long long base_ms = 0;
  long long inc_ms = 0;
};

TimeControl ParseLevel(const std::string& level) {
  TimeControl tc;
  std::istringstream in(level);
  std::string base;
  double inc = 0;
  in >> tc.moves >> base >> inc;
  // The base is minutes, or minutes:seconds. "0 0:20 1" gives 20000 ms with 1000 ms added per
  // move, and "40 5 0" gives 300000 ms for each 40 moves.
  const size_t colon = base.find(':');
  const long long minutes = std::atoll(base.substr(0, colon).c_str());
  const long long seconds = colon == std::string::npos ? 0 : std::atoll(base.substr(colon + 1).c_str());
  tc.base_ms = minutes * 60000 + seconds * 1000;
  tc.inc_ms = static_cast<long long>(inc * 1000);
  return tc;
}

// result may also be "*", when a fault stops the game without a winner; main then gives no points.
struct GameResult {
  std::string result;  // "1-0", "0-1", "1/2-1/2"
  std::string reason;
  bool fault = false;  // an illegal move, an overrun clock, a false claim, a dead engine
  int plies = 0;
};

// Engine move text for the board, in the castling form the protocol uses for the variant.
std::string MoveText(Board* board, Move m, bool frc) {
  char text[8];
  MoveToText(text, m, board->pos(), frc ? FEN_ARENA : FEN_STANDARD);
  return text;
}

void SendMove(Engine* e, const std::string& text) {
  e->child.Send(e->Feature("usermove", "0") ? "usermove " + text : text);
}

void SendClocks(Engine* e, long long own_ms, long long other_ms) {
  // Clock commands are on by default in the protocol, so only an explicit time=0 stops them.
  if (!e->Feature("time", "1")) return;
  // The protocol counts in hundredths of a second: 20000 ms is sent as 2000.
  e->child.Send("time " + std::to_string(own_ms > 0 ? own_ms / 10 : 0));
  e->child.Send("otim " + std::to_string(other_ms > 0 ? other_ms / 10 : 0));
}

std::string ColourWins(int colour) { return colour == WHITE ? "1-0" : "0-1"; }

GameResult PlayGame(Engine* white, Engine* black, const Options& options, const std::string& fen) {
  Engine* side[2] = {white, black};
  const TimeControl tc = ParseLevel(options.level);
  Board board;
  board.SetFen(fen);
  const bool custom = fen != "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  for (Engine* e : side) {
    e->child.Send("new");
    if (options.frc) e->child.Send("variant fischerandom");
    e->child.Send("level " + options.level);
    e->child.Send("post");
    e->child.Send(options.ponder ? "hard" : "easy");
    if (custom) {
      // force keeps the engine from moving while the position is set, and it stays in force until
      // it is sent "go".
      e->child.Send("force");
      e->child.Send("setboard " + fen);
    }
  }
  long long clock_ms[2] = {tc.base_ms, tc.base_ms};
  int moves_made[2] = {0, 0};
  // Marks an engine that already plays its colour without "go". After "new" an engine takes Black,
  // so from the usual start Black simply answers White's first move; after force, neither side
  // does.
  bool started[2] = {!custom, !custom};
  started[WHITE] = false;  // White always needs "go"
  GameResult game;
  std::string last_move;
  // Every way out of the game passes through here, so both engines learn the result and stop
  // playing.
  auto finish = [&](const std::string& result, const std::string& reason, bool fault) {
    game.result = result;
    game.reason = reason;
    game.fault = fault;
    for (Engine* e : side) e->child.Send("result " + result + " {" + reason + "}");
    return game;
  };

  for (;;) {
    const int mover = board.pos()->side_to_move;
    Engine* e = side[mover];
    // Clocks go out before the move, because the move starts the engine thinking and it needs its
    // time by then.
    SendClocks(e, clock_ms[mover], clock_ms[mover ^ 1]);
    if (!last_move.empty()) SendMove(e, last_move);
    // "go" follows the move, so that an engine in force mode takes up the side now to move.
    if (!started[mover]) {
      e->child.Send("go");
      started[mover] = true;
    }
    const long long start = NowMs();
    // The engine answers within its clock; a generous margin tells a slow engine from a dead one.
    const long long deadline = start + clock_ms[mover] + 5000;
    std::string line;
    std::string move_text;
    // Thinking output and other unknown lines fall through the tests and are skipped until a move
    // arrives.
    while (move_text.empty()) {
      if (!e->child.ReadLine(&line, deadline)) {
        return finish(ColourWins(mover ^ 1), e->name + " did not answer", true);
      }
      if (StartsWith(line, "move ")) {
        move_text = line.substr(5);
      } else if (StartsWith(line, "Illegal move")) {
        return finish("*", e->name + " refused " + last_move + ": " + line, true);
      } else if (line == "resign" || StartsWith(line, "resign")) {
        return finish(ColourWins(mover ^ 1), e->name + " resigns", false);
      } else if (StartsWith(line, "1/2-1/2") || StartsWith(line, "1-0") || StartsWith(line, "0-1")) {
        // Only a draw by rule may be claimed before a move; anything else is a false claim.
        const bool rule_draw = board.pos()->hm_clock >= 100 || board.Threefold();
        if (StartsWith(line, "1/2-1/2") && rule_draw) return finish("1/2-1/2", e->name + " claims: " + line, false);
        return finish(ColourWins(mover ^ 1), e->name + " false claim: " + line, true);
      } else if (StartsWith(line, "Error") || StartsWith(line, "tellusererror")) {
        return finish("*", e->name + " says: " + line, true);
      }
    }
    const long long used = NowMs() - start;
    const Move m = board.Legal(move_text);
    if (m == 0) {
      return finish(ColourWins(mover ^ 1), e->name + " played illegal " + move_text + " in " + board.Fen(), true);
    }
    // The time used is charged before the increment is added: with 200 ms left, a move taking 250
    // ms loses even at one second per move.
    clock_ms[mover] -= used;
    if (clock_ms[mover] < 0) {
      return finish(ColourWins(mover ^ 1), e->name + " lost on time (" + std::to_string(clock_ms[mover]) + " ms)",
                    true);
    }
    clock_ms[mover] += tc.inc_ms;
    // With "40 5 0" the base time is added again after each side's 40th, 80th and later 40th
    // moves.
    if (tc.moves > 0 && ++moves_made[mover] % tc.moves == 0) clock_ms[mover] += tc.base_ms;
    // The text must be made before Play, while the board still shows the position the move starts
    // from.
    last_move = MoveText(&board, m, options.frc);
    board.Play(m);
    ++game.plies;

    // Tested ahead of the draw rules, so a mate given on the hundredth half-move still wins. The
    // board has changed sides by now, so in_check refers to the opponent of mover.
    if (board.LegalCount() == 0) {
      if (board.pos()->in_check) return finish(ColourWins(mover), "checkmate", false);
      return finish("1/2-1/2", "stalemate", false);
    }
    if (board.InsufficientMaterial()) return finish("1/2-1/2", "insufficient material", false);
    // hm_clock counts half-moves, so 100 stands for fifty moves by each side.
    if (board.pos()->hm_clock >= 100 || board.Threefold()) {
      // Give the opponent the move: an engine that watches the rules claims the draw now.
      Engine* other = side[mover ^ 1];
      SendClocks(other, clock_ms[mover ^ 1], clock_ms[mover]);
      SendMove(other, last_move);
      if (!started[mover ^ 1]) other->child.Send("go");
      const char* rule = board.pos()->hm_clock >= 100 ? "fifty-move rule" : "threefold repetition";
      const long long claim_deadline = NowMs() + clock_ms[mover ^ 1] + 2000;
      // The game is drawn whichever way this loop ends. A claim only changes the reason, and
      // playing on is no fault.
      while (other->child.ReadLine(&line, claim_deadline)) {
        if (StartsWith(line, "1/2-1/2")) return finish("1/2-1/2", std::string(rule) + ", claimed by " + other->name, false);
        if (StartsWith(line, "move ")) break;
      }
      return finish("1/2-1/2", std::string(rule) + " (adjudicated)", false);
    }
    if (game.plies >= options.max_plies) return finish("1/2-1/2", "move limit (adjudicated)", false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int named = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and advances i, so the loop does not read it again as an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--games") {
      options.games = std::atoi(value().c_str());
    } else if (arg == "--level") {
      options.level = value();
    } else if (arg == "--frc") {
      options.frc = true;
    } else if (arg == "--ponder") {
      options.ponder = true;
    } else if (arg == "--max-plies") {
      options.max_plies = std::atoi(value().c_str());
    } else if (arg == "--log") {
      conversation_log = std::fopen(value().c_str(), "w");
    } else if (named < 2) {
      options.commands[named++] = arg;
    } else {
      std::fprintf(stderr, "unexpected argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (named != 2) {
    std::fprintf(stderr, "usage: cecp_match [--games N] [--level \"M B I\"] [--frc] [--ponder] [--log FILE] A B\n");
    return 2;
  }
  // Without this, writing to an engine that has died would end the driver by signal; now write
  // returns an error.
  signal(SIGPIPE, SIG_IGN);
  // Seeded before the tables are filled, so that the keys are the same in each run.
  RandomSeedFixed(0xC0FFEE);
  InitAttackTables();
  InitZobristKeys();

  Engine a(options.commands[0], "A");
  Engine b(options.commands[1], "B");
  if (!a.Handshake() || !b.Handshake()) {
    std::fprintf(stderr, "an engine did not start\n");
    return 1;
  }
  if (options.frc) {
    // A Chess960 start can be passed on only with setboard, so this is settled before any game
    // begins.
    for (Engine* e : {&a, &b}) {
      if (!e->Feature("setboard", "0")) {
        std::fprintf(stderr, "%s cannot take a start position (no setboard)\n", e->name.c_str());
        return 2;
      }
    }
  }
  // A fixed seed gives the same start positions in each run.
  std::mt19937 rng(20261222);
  int faults = 0;
  double score_a = 0;
  for (int g = 0; g < options.games; ++g) {
    const bool a_white = g % 2 == 0;
    Engine* white = a_white ? &a : &b;
    Engine* black = a_white ? &b : &a;
    // Games go in fours: two with KQkq castling fields, then two with rook letters, so each engine
    // has both colours under either notation.
    const std::string fen = options.frc ? Chess960Fen(&rng, g % 4 >= 2)
                                        : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const long long start = NowMs();
    const GameResult r = PlayGame(white, black, options, fen);
    if (r.fault) ++faults;
    if (r.result == "1/2-1/2") score_a += 0.5;
    // score_a is counted from engine A's side, so a black win scores when A had Black.
    if ((r.result == "1-0" && a_white) || (r.result == "0-1" && !a_white)) score_a += 1;
    std::printf("game %d: %s - %s  %s {%s}  %d plies, %.1f s%s%s\n", g + 1, white->name.c_str(),
                black->name.c_str(), r.result.c_str(), r.reason.c_str(), r.plies, (NowMs() - start) / 1000.0,
                options.frc ? "  " : "", options.frc ? fen.c_str() : "");
    std::fflush(stdout);
    for (Engine* e : {&a, &b}) {
      // force stops any thinking, and Sync then discards leftover output such as a result claim,
      // which the next game would otherwise read as its own.
      e->child.Send("force");
      e->Sync();
    }
    // Sync has just read from both engines, so an exit during the game is known here. No further
    // game can be played without both.
    if (a.child.Ended() || b.child.Ended()) {
      std::printf("an engine has ended\n");
      ++faults;
      break;
    }
  }
  for (Engine* e : {&a, &b}) e->child.Send("quit");
  std::printf("%s: %.1f / %d; faults: %d\n", a.name.c_str(), score_a, options.games, faults);
  // Losing is not a failure: only faults change the exit status.
  return faults == 0 ? 0 : 1;
}
