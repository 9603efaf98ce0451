// The search benchmark shared by `zarn bench` and tools/bench: fixed positions to fixed depths
// from empty tables, with fixed Zobrist keys, so the node total is the search's signature:
// identical from run to run and from machine to machine for the same code. Time and nodes per
// second are for comparison only. The reference engine's signature is fixed for good; the
// engine's changes with every accepted strength change.
#pragma once

#include <cstdint>
#include <cstdio>

// Draws the engine's Zobrist keys (ZOBRIST_SEED), for a program that skips InitProgram. The
// node count depends on the keys (table indices and replacements).
void InitBenchKeys();

struct Engine;

// Searches the position fen to depth on engine, from empty tables and histories, with its
// engine and thread count. Adds every thread's nodes to *nodes and the main search's to
// *main_nodes. Returns the time in ms, or -1 when the FEN is refused.
int64_t SearchFenToDepth(Engine* engine, const char* fen, int depth, int64_t* nodes, int64_t* main_nodes);

// Bench position index's FEN and depth.
const char* BenchPositionFen(int index);
int BenchPositionDepth(int index);

// The number of bench positions.
int BenchPositionCount();

// Searches every bench position with the engine (or the reference engine) on a fresh engine, one line per
// position to out, then the last line "N nodes M nps". Returns 0, or 1 when a position is
// refused (a broken table; no last line then). Needs the attack and LMR tables and
// InitBenchKeys first.
int RunBench(bool reference, FILE* out);
