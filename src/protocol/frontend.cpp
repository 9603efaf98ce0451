#include "protocol/frontend.h"

#include <cstdlib>

#include "search/think.h"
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
  // The XBoard front end keeps the clocks itself, between searches too.
  if (protocol == PROTOCOL_XBOARD) engine->clock_persists = 1;
}

void PonderHit(FrontEnd* engine) {
  // Only a ponder search turns into a timed one; a ponderhit for any other search would
  // otherwise add its elapsed time to the budget.
  if (!engine->pondering) return;
  engine->pondering = 0;
  if (!engine->searching) return;
  SearchLimits* limits = &engine->limits;
  const int64_t pondered = ClockMs() - limits->start_time;
  const int64_t budget = limits->budget + pondered;
  limits->budget = budget > INT32_MAX ? INT32_MAX : static_cast<int32_t>(budget);
  if (limits->soft_budget > 0) {
    const int64_t soft = limits->soft_budget + pondered;
    limits->soft_budget = soft > INT32_MAX ? INT32_MAX : static_cast<int32_t>(soft);
  }
}

void QuitEngine(FrontEnd* engine) {
  // The helpers may be searching (quit during a search): they stop and end before their
  // table goes.
  SetSearchThreads(engine, 1);
  FreeTables(engine);
  std::exit(0);
}
