/*
 * Flushes stdout before reporting on stderr, so earlier output is not lost when abort skips the
 * usual stream cleanup.
 */
#include "core/check.h"

#include <cstdio>
#include <cstdlib>

void CheckFailed(const char* expression, const char* source, int line, const char* function) {
  std::fflush(stdout);
  std::fprintf(stderr, "zarn: %s:%d: %s: Assertion `%s' failed.\n", source, line, function, expression);
  std::fflush(stderr);
  std::abort();
}
