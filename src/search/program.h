// Start-up shared by every program entry.
#pragma once

// Seed, attack tables, keys, LMR tables, unbuffered standard streams.
void InitProgram();
