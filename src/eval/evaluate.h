// Static evaluation from the side to move's point of view.
#pragma once

#include <cstdint>

struct Engine;

int32_t Evaluate(Engine* engine, int32_t alpha, int32_t beta);
