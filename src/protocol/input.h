// Line input on the unbuffered standard input, and the zero-timeout readiness test.
#pragma once

// Reads one line into buffer. Returns 1 when a line was read (its line end removed),
// 0 at end of input or on error. A line that does not fit is consumed to its end and
// reported as an empty line, so it is never split into commands.
int ReadInputLine(char* buffer, int capacity);
int InputWaiting();
