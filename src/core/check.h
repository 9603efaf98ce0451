// Consistency checks that stay in every build (NDEBUG does not remove them).
// A failed check prints in the usual assertion form and ends the process.
#pragma once

[[noreturn]] void CheckFailed(const char* expression, const char* source, int line, const char* function);

#define ZARN_CHECK(expr, source, function) \
  ((expr) ? static_cast<void>(0) : CheckFailed(#expr, source, __LINE__, function))
