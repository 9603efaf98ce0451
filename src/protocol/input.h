// Line input on the unbuffered standard input, and the zero-timeout readiness test.
#pragma once

// ReadInputLine's answer for a line that did not fit: consumed to its end and handed out as an
// empty line, so it is never split into commands.
inline constexpr int LINE_DROPPED = 2;

// Reads one line into buffer (at most capacity - 1 characters and a terminator).
// Returns 1 when a line was read, LINE_DROPPED for one too long, 0 at end of input or on
// error. The line end is removed with one carriage return before it, as GUIs on some
// systems end their lines; a last line without a line end keeps every other character.
int ReadInputLine(char* buffer, int capacity);
// 1 when standard input can be read without blocking (a line or the end of input waits).
// Nothing is ever read ahead, so what poll(2) and select(2) see is what a read returns.
int InputWaiting();

// The same on any descriptor; the two above use descriptor 0.
int ReadLineFrom(int fd, char* buffer, int capacity);
int InputWaitingOn(int fd);
