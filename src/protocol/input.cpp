#include "protocol/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

// One byte per read(2): any read-ahead would hold lines that the select() test of
// InputWaiting cannot see, and `stop` would then wait until the search ends.
static int ReadByte(int fd, char* c) {
  for (;;) {
    const ssize_t n = read(fd, c, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

int ReadLineFrom(int fd, char* buffer, int capacity) {
  if (capacity < 1) return 0;
  int length = 0;
  bool overflow = false;
  bool carriage_return_over = false;  // a carriage return just past a full buffer
  bool got_any = false;
  char c;
  while (ReadByte(fd, &c)) {
    got_any = true;
    if (c == '\n') break;
    if (carriage_return_over) overflow = true;
    if (length < capacity - 1) {
      buffer[length++] = c;
    } else if (c == '\r' && !overflow) {
      carriage_return_over = true;  // the line fits if it ends here
    } else {
      overflow = true;  // keep reading to the line end; the whole line is dropped
    }
  }
  if (!got_any) return 0;
  if (overflow) {
    buffer[0] = '\0';
    return LINE_DROPPED;
  }
  // One carriage return before the line end (or the end of input) belongs to the line end.
  if (!carriage_return_over && length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = '\0';
  return 1;
}

int InputWaitingOn(int fd) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timeval zero{0, 0};
  if (select(fd + 1, &readable, nullptr, nullptr, &zero) <= 0) return 0;
  return FD_ISSET(fd, &readable) ? 1 : 0;
}

int ReadInputLine(char* buffer, int capacity) { return ReadLineFrom(0, buffer, capacity); }

int InputWaiting() { return InputWaitingOn(0); }
