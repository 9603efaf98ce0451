// The UCI forms of the search reports, and the UCI front end's host of the search.
#pragma once

#include "search/host.h"

struct Engine;

// Serves only engines that are FrontEnds: it reads their input line.
SearchHost* UciHost();
// The debug-mode time allocation lines, each after prefix ("info string" or "#").
void PrintTimeAllocation(const Engine& engine, const char* prefix);
