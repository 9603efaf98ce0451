// The search driver: time allocation, iterative deepening, check points and the abort.
#pragma once

#include <cstdint>

struct Engine;

// Thrown by AbortSearch once the board is back at the root; caught only in Think.
struct SearchAborted {};

// Monotonic milliseconds; only differences are meaningful.
int64_t ClockMs();

int Think(Engine* engine);
void InitSearch(Engine* engine);
void AllocateTime(Engine* engine);
void CheckTime(Engine* engine, int ply);
[[noreturn]] void AbortSearch(Engine* engine, int ply);

// Node-entry check of every tree node at ply p.
void NodeEntryCheck(Engine* engine, int ply);
