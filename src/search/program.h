// Start-up shared by every program entry.
#pragma once

// Attack tables, the fixed keys, LMR tables, the clock-seeded generator, unbuffered streams.
void InitProgram();
