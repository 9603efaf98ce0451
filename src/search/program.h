// Start-up shared by every program entry.
#pragma once

// Attack tables, the fixed keys, LMR tables, the clock-seeded generator (a limited strength's
// choice), line-buffered output and unbuffered input.
void InitProgram();
