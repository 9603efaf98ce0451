// Search reports in UCI or XBoard form, chosen by engine->protocol.
#pragma once

#include "core/types.h"

struct Engine;

void ReportCurrMove(Engine* engine, Move move, int ordinal);
void ReportProgress(Engine* engine);
void ReportIteration(Engine* engine);
void ReportStatistics(Engine* engine);
void ReportBestMove(Engine* engine, Move best, Move ponder);
