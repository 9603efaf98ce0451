// Line input on the unbuffered standard input, and the zero-timeout readiness test.
#pragma once

// Reads one line into buffer (at most capacity - 1 characters and a terminator).
// Returns 1 when a line was read, 0 at end of input or on error. Only a real line end
// is removed: a last line without one keeps every character, and a carriage return
// before the line end stays. A line that does not fit is consumed to its end and
// reported as an empty line, so it is never split into commands.
int ReadInputLine(char* buffer, int capacity);
// 1 when standard input can be read without blocking (a line or the end of input waits).
int InputWaiting();

// The same on any descriptor; the two above use descriptor 0.
int ReadLineFrom(int fd, char* buffer, int capacity);
int InputWaitingOn(int fd);
