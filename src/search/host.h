// How a search speaks to whoever runs it: reports go out, commands come in.
#pragma once

#include "core/types.h"

struct Engine;

// Each front end implements the reports and the input of its protocol. The base class
// does nothing, which serves searches that neither report nor poll. The search calls it
// at check points, once per root move and once per iteration, never per node, so the
// virtual call costs nothing measurable; a class with no-op defaults also spares every
// front end the calls it has no use for.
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
  // Handles one waiting command, if any, without blocking.
  virtual void PollInput(Engine&) {}
  // Blocks for the next command and handles it: an infinite or ponder search that has ended
  // by itself waits so for stop or ponderhit. Without input there is nothing to wait for,
  // so the base class stops the search.
  virtual void WaitForCommand(Engine& engine);
};

// The host of searches without a front end: reports nothing, reads nothing.
SearchHost* SilentHost();
