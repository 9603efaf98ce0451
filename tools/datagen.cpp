// Training positions from the engine's own games, as binary records for tools/nnue_train or as
// text:
//   build/tools/datagen --out FILE [--games N] [--nodes N] [--workers N] [--seed N]
//                       [--random-plies N] [--skip-plies N] [--reference] [--binary]
//                       [--book EPD] [--book-percent N] [--frc-percent N] [--hash MB]
// Each game starts from an opening, kept only when a short search finds it roughly level:
// the start position with --random-plies random legal plies (one more half of the time, so
// both sides get to move first), or a line of the book with a few random plies after it, or
// a random Chess960 arrangement with a few random plies. Then the engine (or the
// reference engine) plays itself at a fixed node count per move. Every position of the game
// that is quiet (not in check, the move chosen neither a capture nor a promotion, its score
// no mate score) and past the first --skip-plies plies is written with the game's result:
//   text:   <FEN>;<result>   one line each, result 1, 0.5 or 0, from White's side
//   binary: a PackedBoard each (tools/packed_board.h), with the search's score
// Games end by mate, stalemate, repetition, the fifty-move rule, bare kings, or by
// adjudication: a score of ADJUDICATE_WIN or more for one side over ADJUDICATE_PLIES plies
// in a row, or a score within ADJUDICATE_DRAW over as many plies after DRAW_FROM_PLY.
// The workers are processes (the engine record is one per process); each writes its own
// part, and the parts are joined into FILE at the end.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/display.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "movegen/movelist.h"
#include "search/node.h"
#include "search/engine.h"
#include "search/program.h"
#include "search/think.h"
#include "search/ttable.h"
#include "packed_board.h"

namespace {

constexpr int MAX_GAME_PLIES = 400;
constexpr int BALANCE_LIMIT = 150;      // centipawns a random opening may be off
constexpr int ADJUDICATE_PLIES = 8;
constexpr int ADJUDICATE_WIN = 1000;
constexpr int ADJUDICATE_DRAW = 10;
constexpr int DRAW_FROM_PLY = 100;

struct Options {
  std::string out;
  int games = 1000;
  int nodes = 6000;
  int workers = 1;
  uint64_t seed = 1;
  int random_plies = 8;
  int skip_plies = 8;  // after the opening, before positions are written
  int book_percent = 0;
  int frc_percent = 0;
  int hash_mb = 16;
  bool reference = false;
  bool binary = false;
  std::string book;
};

// How a game's opening was made; kept in the binary record.
enum OpeningKind : uint8_t { OPENING_RANDOM = 0, OPENING_BOOK = 1, OPENING_FRC = 2 };
constexpr int RANDOM_PLIES_AFTER_BOOK = 2;
constexpr int RANDOM_PLIES_AFTER_FRC = 4;

std::vector<std::string> book_lines;

// Keeps the score and move of the last completed iteration: after the node limit cuts an
// iteration short, the PV record may already hold that iteration's partial result.
class IterationHost : public SearchHost {
 public:
  void ReportIteration(Engine& engine) override {
    score = engine.pv_lines[0].score;
    move = engine.pv_lines[0].moves[0];
  }
  int32_t score = 0;
  Move move = NULL_MOVE;
};

std::vector<Move> LegalMoves(Position* pos) {
  static MoveEntry entries[MAX_MOVES];
  MoveList list;
  InitMoveList(&list, entries, pos);
  GenerateLegalMoves(&list);
  std::vector<Move> moves;
  for (const MoveEntry* e = list.begin; e != list.end; ++e) moves.push_back(e->move);
  return moves;
}

bool IsRepetition(const Position* pos) {
  // Only positions since the last irreversible move can repeat, every other ply back.
  const int n = pos->halfmove_count;
  for (int back = 4; back <= pos->hm_clock && back <= n; back += 2)
    if (pos->history[n - back].poskey == pos->poskey) return true;
  return false;
}

// A search of the engine's position; the score is the side to move's.
Move Search(Engine* engine, IterationHost* host, int nodes, int32_t* score) {
  ResetSearchState(engine);
  engine->limits.nodes = nodes;
  engine->stopped = 0;
  host->score = 0;
  host->move = NULL_MOVE;
  if (!Think(engine)) return NULL_MOVE;
  *score = host->score;
  return engine->best_move;
}

struct GameRecord {
  std::vector<std::string> fens;
  std::vector<PackedBoard> records;
  double result;  // White's
};

// A random Chess960 arrangement: bishops on squares of both colours, the queen and the knights
// anywhere free, the king between the two rooks.
std::string RandomChess960Fen(std::mt19937_64& rng) {
  char rank[9] = {};
  auto place_free = [&](char piece, int nth) {
    for (int f = 0; f < 8; ++f)
      if (!rank[f] && nth-- == 0) {
        rank[f] = piece;
        return;
      }
  };
  rank[2 * (rng() % 4)] = 'B';
  rank[2 * (rng() % 4) + 1] = 'B';
  place_free('Q', static_cast<int>(rng() % 6));
  place_free('N', static_cast<int>(rng() % 5));
  place_free('N', static_cast<int>(rng() % 4));
  place_free('R', 0);
  place_free('K', 0);
  place_free('R', 0);
  std::string back(rank, 8), lower = back;
  std::string rights;
  for (int f = 7; f >= 0; --f) {
    lower[f] = static_cast<char>(back[f] - 'A' + 'a');
    if (back[f] == 'R') rights += static_cast<char>('A' + f);
  }
  for (int f = 7; f >= 0; --f)
    if (back[f] == 'R') rights += static_cast<char>('a' + f);
  return lower + "/pppppppp/8/8/8/8/PPPPPPPP/" + back + " w " + rights + " - 0 1";
}

// Sets up the opening of a new game; false when the random plies ended the game.
bool SetOpening(Position* pos, const Options& opt, std::mt19937_64& rng, OpeningKind* kind) {
  const int roll = static_cast<int>(rng() % 100);
  int plies = opt.random_plies + static_cast<int>(rng() % 2);
  *kind = OPENING_RANDOM;
  if (roll < opt.frc_percent) {
    *kind = OPENING_FRC;
    int version = 0;
    if (!ParseFen(pos, RandomChess960Fen(rng).c_str(), &version)) return false;
    plies = RANDOM_PLIES_AFTER_FRC + static_cast<int>(rng() % 2);
  } else if (roll < opt.frc_percent + opt.book_percent && !book_lines.empty()) {
    *kind = OPENING_BOOK;
    int version = 0;
    if (!ParseFen(pos, book_lines[rng() % book_lines.size()].c_str(), &version)) return false;
    plies = static_cast<int>(rng() % (RANDOM_PLIES_AFTER_BOOK + 1));
  } else {
    SetStartPosition(pos);
  }
  for (int i = 0; i < plies; ++i) {
    const std::vector<Move> moves = LegalMoves(pos);
    if (moves.empty()) return false;
    SetMove(pos, moves[rng() % moves.size()]);
  }
  return true;
}

// Plays one game; false when the random opening came out unbalanced or ended the game.
bool PlayGame(Engine* engine, IterationHost* host, const Options& opt, std::mt19937_64& rng, GameRecord* game) {
  game->fens.clear();
  game->records.clear();
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
  ClearHistory(engine);
  OpeningKind kind;
  if (!SetOpening(&engine->pos, opt, rng, &kind)) return false;
  int32_t score = 0;
  if (Search(engine, host, opt.nodes, &score) == NULL_MOVE || score > BALANCE_LIMIT || score < -BALANCE_LIMIT)
    return false;

  int win_run[2] = {0, 0};
  int draw_run = 0;
  for (int ply = 0;; ++ply) {
    Position* pos = &engine->pos;
    if (pos->hm_clock >= 100 || IsRepetition(pos) || ply >= MAX_GAME_PLIES) {
      game->result = 0.5;
      return true;
    }
    int32_t drive;
    if (BareKingEnding(pos, &drive) == BARE_KING_DRAW) {
      game->result = 0.5;
      return true;
    }
    const Move move = Search(engine, host, opt.nodes, &score);
    if (move == NULL_MOVE) {
      game->result = pos->in_check ? (pos->side_to_move == WHITE ? 0.0 : 1.0) : 0.5;
      return true;
    }
    const int32_t white_score = pos->side_to_move == WHITE ? score : -score;
    win_run[WHITE] = white_score >= ADJUDICATE_WIN ? win_run[WHITE] + 1 : 0;
    win_run[BLACK] = white_score <= -ADJUDICATE_WIN ? win_run[BLACK] + 1 : 0;
    draw_run = ply >= DRAW_FROM_PLY && white_score <= ADJUDICATE_DRAW && white_score >= -ADJUDICATE_DRAW
                   ? draw_run + 1
                   : 0;
    if (win_run[WHITE] >= ADJUDICATE_PLIES || win_run[BLACK] >= ADJUDICATE_PLIES) {
      game->result = win_run[WHITE] ? 1.0 : 0.0;
      return true;
    }
    if (draw_run >= ADJUDICATE_PLIES) {
      game->result = 0.5;
      return true;
    }
    const bool quiet = !pos->in_check && MoveCaptured(move) == 0 && MovePromotion(move) == 0 &&
                       !MoveHasEpFlag(move) && score < MATE - 2 * MAX_PLY && score > -MATE + 2 * MAX_PLY;
    if (quiet && ply >= opt.skip_plies) {
      if (opt.binary) {
        game->records.push_back(PackPosition(pos, score, 1, kind));
      } else {
        char fen[FEN_BUFFER_SIZE];
        WriteFen(pos, fen);
        game->fens.emplace_back(fen);
      }
    }
    SetMove(pos, move);
  }
}

const char* ResultText(double r) { return r == 1.0 ? "1" : r == 0.0 ? "0" : "0.5"; }

int RunWorker(const Options& opt, int worker, const std::string& part) {
  FILE* out = std::fopen(part.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "datagen: cannot write %s\n", part.c_str());
    return 1;
  }
  Engine* engine = CreateEngine();
  ResetEngine(engine);
  engine->ttable.size_mb = opt.hash_mb;
  engine->reference_engine = opt.reference ? 1 : 0;
  IterationHost host;
  engine->host = &host;
  AllocateTables(engine);
  std::mt19937_64 rng(opt.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(worker));
  GameRecord game;
  int64_t positions = 0;
  int played = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int g = worker; g < opt.games;) {
    if (!PlayGame(engine, &host, opt, rng, &game)) continue;  // another opening for the same game
    for (const std::string& fen : game.fens) std::fprintf(out, "%s;%s\n", fen.c_str(), ResultText(game.result));
    for (PackedBoard& b : game.records) b.result = static_cast<uint8_t>(game.result * 2);
    if (!game.records.empty() && std::fwrite(game.records.data(), sizeof(PackedBoard), game.records.size(), out) != game.records.size()) {
      std::fprintf(stderr, "datagen: cannot write %s\n", part.c_str());
      return 1;
    }
    positions += static_cast<int64_t>(game.fens.size() + game.records.size());
    ++played;
    g += opt.workers;
    if (worker == 0 && played % 100 == 0) {
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, "worker 0: %d games, %lld positions, %.0f s\n", played, static_cast<long long>(positions), s);
    }
  }
  std::fclose(out);
  FreeTables(engine);
  return 0;
}

bool ParseArgs(int argc, char** argv, Options* opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--reference") {
      opt->reference = true;
    } else if (a == "--binary") {
      opt->binary = true;
    } else if (a == "--book" && has_value) {
      opt->book = argv[++i];
    } else if (a == "--book-percent" && has_value) {
      opt->book_percent = std::atoi(argv[++i]);
    } else if (a == "--frc-percent" && has_value) {
      opt->frc_percent = std::atoi(argv[++i]);
    } else if (a == "--skip-plies" && has_value) {
      opt->skip_plies = std::atoi(argv[++i]);
    } else if (a == "--hash" && has_value) {
      opt->hash_mb = std::atoi(argv[++i]);
    } else if (a == "--out" && has_value) {
      opt->out = argv[++i];
    } else if (a == "--games" && has_value) {
      opt->games = std::atoi(argv[++i]);
    } else if (a == "--nodes" && has_value) {
      opt->nodes = std::atoi(argv[++i]);
    } else if (a == "--workers" && has_value) {
      opt->workers = std::atoi(argv[++i]);
    } else if (a == "--seed" && has_value) {
      opt->seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--random-plies" && has_value) {
      opt->random_plies = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return !opt->out.empty() && opt->games > 0 && opt->nodes > 0 && opt->workers > 0 && opt->workers <= 64 &&
         opt->random_plies >= 0 && opt->skip_plies >= 0 && opt->book_percent >= 0 && opt->frc_percent >= 0 &&
         opt->book_percent + opt->frc_percent <= 100 && opt->hash_mb >= 1 && (opt->book.empty() || opt->book_percent > 0);
}

bool LoadBook(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // EPD: the four position fields, then operations that a FEN reader must not see.
    int spaces = 0;
    size_t cut = text.size();
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == ' ' && ++spaces == 4) {
        cut = i;
        break;
      }
    text.resize(cut);
    if (!text.empty()) book_lines.push_back(text);
  }
  std::fclose(in);
  return !book_lines.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, &opt)) {
    std::fprintf(stderr,
                 "usage: datagen --out FILE [--games N] [--nodes N] [--workers N] [--seed N] [--random-plies N] "
                 "[--skip-plies N] [--reference] [--binary] [--book EPD --book-percent N] [--frc-percent N] "
                 "[--hash MB]\n");
    return 2;
  }
  if (!opt.book.empty() && !LoadBook(opt.book)) {
    std::fprintf(stderr, "datagen: cannot read the book %s\n", opt.book.c_str());
    return 2;
  }
  InitProgram();
  // The search polls standard input; give it a pipe that stays empty.
  int fds[2];
  if (pipe(fds) == 0) dup2(fds[0], 0);

  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int w = 0; w < opt.workers; ++w) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("datagen: fork");
      return 1;
    }
    if (pid == 0) _exit(RunWorker(opt, w, opt.out + ".part" + std::to_string(w)));
    children.push_back(pid);
  }
  bool failed = false;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  if (failed) {
    std::fprintf(stderr, "datagen: a worker failed; the parts are kept\n");
    return 1;
  }

  FILE* out = std::fopen(opt.out.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "datagen: cannot write %s\n", opt.out.c_str());
    return 1;
  }
  long long lines = 0;
  char buffer[1 << 16];
  for (int w = 0; w < opt.workers; ++w) {
    const std::string part = opt.out + ".part" + std::to_string(w);
    FILE* in = std::fopen(part.c_str(), "rb");
    if (in == nullptr) continue;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      if (std::fwrite(buffer, 1, n, out) != n) {
        std::fprintf(stderr, "datagen: cannot write %s\n", opt.out.c_str());
        return 1;
      }
      if (opt.binary) lines += static_cast<long long>(n);
      else for (size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
    }
    std::fclose(in);
    std::remove(part.c_str());
  }
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "datagen: cannot write %s\n", opt.out.c_str());
    return 1;
  }
  if (opt.binary) lines /= static_cast<long long>(sizeof(PackedBoard));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("datagen: %d games, %lld positions, %.0f s, %d workers, %d nodes per move\n", opt.games, lines, s,
              opt.workers, opt.nodes);
  return 0;
}
