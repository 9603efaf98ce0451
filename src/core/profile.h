// The engine's two profiles as data: one table of switches and constants that the search
// and the evaluation read. The reference profile is the engine as designed, every later
// technique switched off; the default profile is the strong engine. A new technique is one
// new entry here plus the code that reads it.
#pragma once

#include <cstdint>

struct Profile {
  const char* name;
  // The tapered evaluation with tuned weights (eval/tapered.cpp) instead of the designed one.
  bool tapered_eval;
};

extern const Profile REFERENCE_PROFILE;
extern const Profile DEFAULT_PROFILE;
