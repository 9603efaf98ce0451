/*
 * Runs the shared engine table set-up and turns a finding into a standard error report followed by
 * abort.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "support/init.h"

void InitFuzzTablesOnce() { InitEngineTablesOnce(); }

void FuzzFail(const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "\n*** fuzz finding: %s\n*** %s\n", what.c_str(), detail.c_str());
  std::fflush(stderr);
  std::abort();
}
