#include "protocol/frontend.h"

#include <cstdio>

#include "eval/evalcache.h"
#include "eval/nnue_net.h"
#include "protocol/reports.h"
#include "search/ttable.h"
#include "protocol/xboard.h"

FrontEnd* CreateFrontEnd() {
  static FrontEnd front_end;
  return &front_end;
}

void ResetEngine(FrontEnd* engine, int protocol) {
  ResetEngine(static_cast<Engine*>(engine));
  engine->protocol = protocol;
  engine->xboard_game = nullptr;
  if (protocol == PROTOCOL_UCI) {
    engine->host = UciHost();
  } else if (protocol == PROTOCOL_XBOARD) {
    engine->host = XBoardHost();
    // The XBoard front end keeps the clocks itself, between searches too.
    engine->clock_persists = 1;
  }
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
  while (start <= report.size()) {
    size_t stop = report.find('\n', start);
    if (stop == std::string::npos) stop = report.size();
    std::printf("%s%.*s\n", prefix, static_cast<int>(stop - start), report.c_str() + start);
    start = stop + 1;
  }
}
