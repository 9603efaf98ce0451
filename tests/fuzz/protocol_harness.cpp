#include "protocol_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "fuzz_support.h"
#include "movegen/movelist.h"
#include "protocol/xboard.h"
#include "protocol/frontend.h"
#include "protocol/search_thread.h"
#include "search/ttable.h"
#include "support/position_audit.h"

namespace {

std::string input;
// Stays at or below input.size(), which keeps the unsigned subtraction in __wrap_read from
// wrapping.
size_t next = 0;
bool in_session = false;
bool early_end = false;
FrontEnd* session_engine = nullptr;
// Holds a usable jump target only while RunSession is on the stack; in_session tells __wrap_exit
// whether it may jump.
sigjmp_buf quit_point;
long long searches = 0;

// What holds between any two lines: the game positions keep every invariant and leave a
// search its MAX_PLY history entries, the options stay in their ranges.
void CheckBetweenLines(FrontEnd* engine) {
  if (engine->search_pending) return;  // engine->pos is the search thread's
  FuzzRequire(AuditPosition(&engine->pos), "engine position between lines");
  if (engine->protocol == PROTOCOL_UCI && HistoryRoom(&engine->pos) < MAX_PLY)
    FuzzFail("between lines", "fewer than MAX_PLY history entries left free");
  if (engine->multi_pv < 1 || engine->multi_pv > PV_LINES) FuzzFail("between lines", "MultiPV out of range");
  if (engine->fen_version < 0 || engine->fen_version > 3) FuzzFail("between lines", "FEN_Version out of range");
  if (engine->ttable.size_mb < 1 || engine->ttable.size_mb > 8192) FuzzFail("between lines", "Hash out of range");
  if (engine->eval_cache.size_mb < 1 || engine->pawn_cache.size_mb < 1) FuzzFail("between lines", "cache size");
  if (engine->xboard_game != nullptr) {
    const Position* game = XBoardGamePosition(engine->xboard_game);
    FuzzRequire(AuditPosition(game), "XBoard game position between lines");
    if (HistoryRoom(game) < MAX_PLY) FuzzFail("between lines", "XBoard game leaves fewer than MAX_PLY entries");
  }
}

// Values up to 16 pass unchanged; larger ones fold into 1..16, so 17 gives 2, 31 gives 16 and 32
// gives 1.
int CapMegabytes(int mb) { return mb > 16 ? 1 + mb % 16 : mb; }

}  // namespace

namespace {

// The shared flag lets later marked lines pass through as they are. Bytes 01 02 followed by "ab"
// pick lengths[2], so the result is 65537 characters of repeated "ab", cut after an "a"; a lone 01
// byte gives 70000 characters of "e2e4 ".
std::string Expand(const std::string& line, bool* expanded) {
  if (line.empty() || line[0] != '\x01' || *expanded) return line;
  *expanded = true;
  static constexpr size_t lengths[] = {65535, 65536, 65537, 70000};
  const size_t length = lengths[line.size() > 1 ? static_cast<unsigned char>(line[1]) % 4 : 3];
  const std::string unit = line.size() > 2 ? line.substr(2) : std::string("e2e4 ");
  std::string out;
  while (out.size() < length) out += unit;
  out.resize(length);
  return out;
}

}  // namespace

void SetUpProtocolFuzzing() {
  InitFuzzTablesOnce();
  // FUZZ_SHOW_OUTPUT=1 keeps the engine's output, for looking at one input by hand.
  if (std::getenv("FUZZ_SHOW_OUTPUT") != nullptr) return;
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd < 0 || dup2(null_fd, 1) < 0) FuzzFail("set-up", "cannot send standard output to /dev/null");
  close(null_fd);
  // Static because stdout goes on using the buffer after this function returns.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
}

std::string ExpandLongLine(const std::string& bytes) {
  std::string out;
  bool expanded = false;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    const bool has_end = end != std::string::npos;
    if (!has_end) end = bytes.size();
    out += Expand(bytes.substr(at, end - at), &expanded);
    if (has_end) out += '\n';
    // For a last line without a line end this lands one past the size and stops the loop, so no
    // line end is added to it.
    at = end + 1;
  }
  return out;
}

void RunSession(FrontEnd* engine, const std::string& bytes, void (*entry)(FrontEnd*)) {
  input = bytes;
  next = 0;
  early_end = !input.empty() && input.back() == '\x04';
  if (early_end) input.pop_back();
  session_engine = engine;
  in_session = true;
  // The direct call returns 0 and starts the loop; siglongjmp from __wrap_exit makes it return 1,
  // which skips to the resets below.
  if (sigsetjmp(quit_point, 0) == 0) {
    entry(engine);
    FuzzFail("harness", "the protocol loop returned");
  }
  in_session = false;
  session_engine = nullptr;
}

long long SessionSearches() { return searches; }

extern "C" {

ssize_t __real_read(int fd, void* buffer, size_t count);
int __real_select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors, timeval* timeout);
[[noreturn]] void __real_exit(int status);

int __real_poll(pollfd* fds, nfds_t count, int timeout);

// How long the end of input waits for a running search to end by itself, as a GUI that
// closes the pipe only once the engine has answered; an infinite search does not end so.
constexpr int END_OF_INPUT_GRACE_MS = 200;

ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  if (fd != 0 || !in_session) return __real_read(fd, buffer, count);
  if (next >= input.size() && !early_end && session_engine != nullptr && session_engine->search_pending) {
    pollfd done{SearchDoneDescriptor(), POLLIN, 0};
    __real_poll(&done, 1, END_OF_INPUT_GRACE_MS);
  }
  const size_t n = count < input.size() - next ? count : input.size() - next;
  std::memcpy(buffer, input.data() + next, n);
  next += n;
  return static_cast<ssize_t>(n);  // 0 at the end: end of input
}

int __wrap_select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors, timeval* timeout) {
  // Only a plain readability test of descriptor 0 is answered from memory; write or error sets, or
  // another descriptor in the read set, go to the real call.
  if (!in_session || nfds < 1 || readable == nullptr || !FD_ISSET(0, readable) || writable || errors)
    return __real_select(nfds, readable, writable, errors, timeout);
  for (int fd = 1; fd < nfds; ++fd)
    if (FD_ISSET(fd, readable)) return __real_select(nfds, readable, writable, errors, timeout);
  // Usually the GUI closes its end only once the engine waits for more: until then the end of
  // the input is not yet readable, and a search runs to its limits.
  if (next < input.size() || early_end) return 1;
  // Reports a time-out at once instead of waiting; a read made after that returns 0 and so shows
  // the end of input.
  FD_CLR(0, readable);
  return 0;
}

// The XBoard loop waits for a line or the search's end at once. Descriptor 0 is readable while
// input is left (or once it ends early), and at the end of input once a search has had its
// grace; the others are the real ones.
int __wrap_poll(pollfd* fds, nfds_t count, int timeout) {
  nfds_t zero = count;
  for (nfds_t i = 0; i < count; ++i)
    if (fds[i].fd == 0) zero = i;
  if (!in_session || zero == count) return __real_poll(fds, count, timeout);
  const bool input_ready = next < input.size() || early_end;
  fds[zero].fd = -1;  // poll skips it
  const int wait = input_ready ? 0 : timeout < 0 || timeout > END_OF_INPUT_GRACE_MS ? END_OF_INPUT_GRACE_MS : timeout;
  const int others = __real_poll(fds, count, wait);
  fds[zero].fd = 0;
  const bool readable = input_ready || others == 0;
  fds[zero].revents = readable ? POLLIN : 0;
  return others < 0 ? others : others + (readable ? 1 : 0);
}

[[noreturn]] void __wrap_exit(int status) {
  if (!in_session) __real_exit(status);
  if (status != 0) FuzzFail("exit", "the engine ended with status " + std::to_string(status));
  // Jumping out means no exit handlers or static destructors run, so the process and the engine
  // object live on for the next input.
  siglongjmp(quit_point, 1);
}

// go perft N counts as long as it is asked to; a deep count is the user's wish, not a hang.
uint64_t __real__Z5PerftP8PositionP9MoveEntryib(Position* pos, MoveEntry* area, int depth, bool make_all);
// The symbol encodes the parameter types, so a change to Perft's signature needs new names here
// and in the linker's --wrap option.
uint64_t __wrap__Z5PerftP8PositionP9MoveEntryib(Position* pos, MoveEntry* area, int depth, bool make_all) {
  return __real__Z5PerftP8PositionP9MoveEntryib(pos, area, depth > 2 ? 2 : depth, make_all);
}

int __real__Z5ThinkP6Engine(Engine* engine);
int __wrap__Z5ThinkP6Engine(Engine* engine) {
  static std::unique_ptr<PositionSnapshot> before(new PositionSnapshot);
  SearchLimits& limits = engine->limits;
  // Zero counts as no limit and is replaced, while a smaller request is kept: depth 2 stays 2, but
  // 0 or 5 becomes 3.
  if (limits.depth == 0 || limits.depth > 3) limits.depth = 3;
  if (limits.nodes == 0 || limits.nodes > 2000) limits.nodes = 2000;
  ++searches;
  FuzzRequire(AuditPosition(&engine->pos), "position handed to the search");
  before->Take(&engine->pos);
  const bool restricted = limits.searchmoves != 0;
  const int result = __real__Z5ThinkP6Engine(engine);
  FuzzRequire(before->Compare(&engine->pos), "the search changed the position");
  // The answer: a legal move whenever the position has one, and its ponder move legal after it.
  static std::vector<MoveEntry> area(2 * MAX_MOVES);
  Position* pos = &engine->pos;
  MoveList legal;
  InitMoveList(&legal, area.data(), pos);
  GenerateLegalMoves(&legal);
  // A zero result claims there is no move to play, which is right only in mate or stalemate.
  if (result == 0) {
    if (legal.count != 0) FuzzFail("search", "no move reported in a position with legal moves");
    return result;
  }
  bool found = false;
  for (const MoveEntry* e = legal.begin; e != legal.end; ++e) found = found || e->move == engine->best_move;
  if (!found) FuzzFail("search", "best move is not legal" + std::string(restricted ? " (searchmoves)" : ""));
  if (engine->ponder_move != NULL_MOVE) {
    SetMove(pos, engine->best_move);
    MoveList reply;
    // Replies are stored right behind the root moves, which is why area has room for two lists.
    InitMoveList(&reply, legal.end, pos);
    GenerateLegalMoves(&reply);
    found = false;
    for (const MoveEntry* e = reply.begin; e != reply.end; ++e) found = found || e->move == engine->ponder_move;
    UnsetMove(pos);
    if (!found) FuzzFail("search", "ponder move is not legal after the best move");
  }
  return result;
}

int __real__Z13ReadInputLinePci(char* buffer, int capacity);
int __wrap__Z13ReadInputLinePci(char* buffer, int capacity) {
  // Runs as the engine asks for its next line, so a fault left by the previous line is caught
  // before new input can hide it.
  if (in_session && session_engine != nullptr) CheckBetweenLines(session_engine);
  return __real__Z13ReadInputLinePci(buffer, capacity);
}

int __real__Z14TTableAllocateP6TTablei(TTable* table, int mb);
int __wrap__Z14TTableAllocateP6TTablei(TTable* table, int mb) {
  return __real__Z14TTableAllocateP6TTablei(table, CapMegabytes(mb));
}
int __real__Z17EvalCacheAllocateP9EvalCachei(EvalCache* cache, int mb);
int __wrap__Z17EvalCacheAllocateP9EvalCachei(EvalCache* cache, int mb) {
  return __real__Z17EvalCacheAllocateP9EvalCachei(cache, CapMegabytes(mb));
}
int __real__Z17PawnCacheAllocateP9PawnCachei(PawnCache* cache, int mb);
int __wrap__Z17PawnCacheAllocateP9PawnCachei(PawnCache* cache, int mb) {
  return __real__Z17PawnCacheAllocateP9PawnCachei(cache, CapMegabytes(mb));
}

}  // extern "C"
