// How a search speaks to whoever runs it: its reports go out through a host.
#pragma once

#include "core/types.h"

struct Engine;

// Each front end implements the reports of its protocol. Every function of the base class
// does nothing, which serves searches that do not report (benchmarks, tests, helper threads),
// and spares each front end the reports its protocol has no use for. The search calls it at
// check points, once per root move and once per iteration, never per node, so the virtual
// call costs nothing measurable. The reports are called on the thread that searches; what
// comes in from the GUI reaches the search only through its signals (control.h).
class SearchHost {
 public:
  virtual ~SearchHost() = default;
  virtual void ReportCurrMove(Engine&, Move, int /*ordinal*/) {}
  virtual void ReportProgress(Engine&) {}
  virtual void ReportIteration(Engine&) {}
  virtual void ReportStatistics(Engine&) {}
  virtual void ReportBestMove(Engine&, Move /*best*/, Move /*ponder*/) {}
  // The budget and reserve just computed, shown under debug mode.
  virtual void ReportTimeAllocation(Engine&) {}
  // count readiness questions that came during the search, answered at a check point.
  virtual void AnswerReady(Engine&, int /*count*/) {}
};

// The host of searches without a front end: reports nothing.
SearchHost* SilentHost();
