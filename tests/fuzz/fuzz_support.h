// Shared set-up of the fuzz targets.
#pragma once

#include <string>

// Fixed seed, attack tables, keys and reduction tables, once per process.
void InitFuzzTablesOnce();
// Reports a finding on standard error and aborts, which libFuzzer records as a crash.
[[noreturn]] void FuzzFail(const std::string& what, const std::string& detail);
// Aborts with what and the fault when fault is not empty.
inline void FuzzRequire(const std::string& fault, const std::string& what) {
  if (!fault.empty()) FuzzFail(what, fault);
}
