// What both front ends print for a person at a terminal: the time allocation and the search
// statistics (each line after the protocol's prefix, "info string" or "#"), and the debugging
// commands printposition, legalmoves and printhash.
#pragma once

struct Engine;
struct FrontEnd;

void PrintTimeAllocation(const Engine& engine, const char* prefix);
void PrintStatistics(const Engine& engine, const char* prefix);
// printposition, legalmoves, printhash. Returns 1 when word is one of them (also when a
// search is pending and it is therefore ignored, which debug mode says after prefix), 0 for
// any other word.
int HandleDebugCommand(FrontEnd* engine, const char* word, const char* prefix);
