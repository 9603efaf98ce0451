// The XBoard (CECP version 2) front end, as far as the UCI side and the reports call it.
#pragma once

#include "core/types.h"

struct Engine;
struct Position;
struct XBoardGame;

// Handles engine->input_line as an XBoard command (PollInput under protocol 2).
void HandleXBoardLine(Engine* engine);
// The game as the XBoard GUI sees it; printposition and legalmoves show it when set.
Position* XBoardGamePosition(XBoardGame* game);

// Protocol-2 forms of ReportIteration, ReportBestMove and ReportStatistics.
void XBoardReportIteration(Engine* engine);
void XBoardReportBestMove(Engine* engine, Move best, Move ponder);
void XBoardReportStatistics(Engine* engine);
