/*
 * Sets up the front end's record and carries a search from hand-over to its end. StartSearch marks
 * the search pending and AwaitSearch clears the mark after waiting, so both belong on the front
 * end's thread. Quitting builds on the same pair.
 */
#include "protocol/frontend.h"

#include <cstdio>
#include <cstdlib>

#include "eval/evalcache.h"
#include "eval/nnue_net.h"
#include "protocol/output.h"
#include "protocol/search_thread.h"
#include "search/threads.h"
#include "search/ttable.h"

FrontEnd* CreateFrontEnd() {
  static FrontEnd front_end;
  return &front_end;
}

void ResetEngine(FrontEnd* engine, int protocol) {
  // The engine's own reset runs first, so that it cannot undo the fields set below.
  ResetEngine(static_cast<Engine*>(engine));
  engine->protocol = protocol;
  engine->xboard_game = nullptr;
  engine->game_position = nullptr;
  engine->signals = &engine->search_signals;
  engine->search_pending = engine->await_search = engine->quit_requested = 0;
  engine->answer = FrontEnd::Answer{};
  // The XBoard front end keeps the clocks itself, between searches too.
  if (protocol == PROTOCOL_XBOARD) engine->clock_persists = 1;
}

void StartSearch(FrontEnd* engine, void (*job)(FrontEnd*)) {
  // Signals are cleared before the hand-over: a leftover stop would end the new search, and
  // clearing later could lose a fresh one.
  ClearSignals(&engine->search_signals);
  engine->answer.given = 0;
  engine->search_pending = 1;
  BeginSearch(engine, job);
}

void AwaitSearch(FrontEnd* engine) {
  if (!engine->search_pending) return;
  WaitForSearch();
  engine->search_pending = 0;
  engine->await_search = 0;
}

void QuitEngine(FrontEnd* engine) {
  if (engine->search_pending) {
    {
      OutputLock lock;
      engine->answer.silenced = 1;
    }
    RequestStop(&engine->search_signals);
    AwaitSearch(engine);
  }
  EndSearchThread();
  SetSearchThreads(engine, 1);
  FreeTables(engine);
  std::exit(0);
}

bool SetEvalFile(FrontEnd* engine, const std::string& path, std::string* message) {
  std::string error;
  if (!LoadNetwork(path, &error)) {
    *message = error + "; the network stays " + ActiveNetworkName();
    return false;
  }
  // Stored scores and static evaluations are the old network's.
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  *message = "loaded " + ActiveNetworkName();
  return true;
}

void PrintReportLines(const char* prefix, const std::string& report) {
  size_t start = 0;
  // With <=, an empty report still prints one bare prefix, and a final '\n' adds an empty line.
  while (start <= report.size()) {
    size_t stop = report.find('\n', start);
    if (stop == std::string::npos) stop = report.size();
    std::printf("%s%.*s\n", prefix, static_cast<int>(stop - start), report.c_str() + start);
    start = stop + 1;
  }
}
