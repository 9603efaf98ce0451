#include "fake_stdin.h"

#include <sys/select.h>
#include <unistd.h>

#include <cstring>

#include "fuzz_support.h"

namespace {
std::string input;
size_t next = 0;
bool active = false;
}  // namespace

void FakeStdinSet(const std::string& bytes) {
  input = bytes;
  next = 0;
  active = true;
}

size_t FakeStdinLeft() { return input.size() - next; }

extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" int __real_select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors, timeval* timeout);

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  if (fd != 0 || !active) return __real_read(fd, buffer, count);
  // The harness ends every input with enough "stop" lines for every search it can start, so a
  // read past them is an engine that would wait for ever where a GUI expects an answer.
  if (next == input.size()) FuzzFail("hang", "the engine waits for input after the last stop");
  const size_t n = count < input.size() - next ? count : input.size() - next;
  std::memcpy(buffer, input.data() + next, n);
  next += n;
  return static_cast<ssize_t>(n);
}

extern "C" int __wrap_select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors, timeval* timeout) {
  const bool only_stdin = active && nfds >= 1 && readable != nullptr && FD_ISSET(0, readable) &&
                          writable == nullptr && errors == nullptr;
  if (!only_stdin) return __real_select(nfds, readable, writable, errors, timeout);
  for (int fd = 1; fd < nfds; ++fd)
    if (FD_ISSET(fd, readable)) return __real_select(nfds, readable, writable, errors, timeout);
  if (next < input.size()) return 1;
  FD_CLR(0, readable);
  return 0;
}
