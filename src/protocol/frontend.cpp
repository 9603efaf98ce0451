#include "protocol/frontend.h"

#include <cstdlib>

#include "protocol/output.h"
#include "protocol/search_thread.h"
#include "search/threads.h"

FrontEnd* CreateFrontEnd() {
  static FrontEnd front_end;
  return &front_end;
}

void ResetEngine(FrontEnd* engine, int protocol) {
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
