// The engine's principal-variation and zero-window searches below the root.
#pragma once

#include <cstdint>

struct Engine;

int32_t SearchPV(int32_t alpha, int32_t beta, int ply, int depth, Engine* engine);
int32_t SearchZW(int32_t beta, int ply, int depth, Engine* engine);
