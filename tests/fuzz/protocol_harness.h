// Runs a protocol loop (UciLoop, XBoardLoop) in-process on a fuzz input, as the real program
// would run it on its standard input, with a few calls routed through this harness by the
// linker (--wrap, see CMakeLists.txt):
// - read(2), select(2) and poll(2) on descriptor 0 serve the input from memory, ending in end
//   of input (the engine reads a byte at a time; through a real pipe one long line costs a
//   second). The end of input shows once a running search has ended, or after a grace of
//   200 ms for one that does not end by itself (infinite, ponder), as when a GUI closes the
//   pipe after the engine has answered; an input whose last byte is 0x04 (which is then
//   dropped) shows it at once, so it can arrive in the middle of a search;
// - exit(3), which quit and end of input reach, returns to RunSession instead of ending the
//   fuzzer, after checking that the status is 0;
// - Think bounds every search to depth 3 and 2000 nodes on top of its own limits, and checks
//   that the searched position is unchanged afterwards;
// - ReadInputLine first checks the engine between two lines (the idle checks below);
// - the three table allocations get at most 16 MB (larger requests are folded into 1..16).
#pragma once

#include <string>

struct FrontEnd;

// Once per process: tables, and standard output to /dev/null through a buffer (the reports
// are not looked at) unless FUZZ_SHOW_OUTPUT is set.
void SetUpProtocolFuzzing();
// A line that starts with byte 0x01 stands for a long line: its second byte picks a length
// (65535, 65536, 65537 or 70000 characters) and its remainder, repeated, fills it. Only the
// first such line of an input is expanded, to keep runs short.
std::string ExpandLongLine(const std::string& bytes);
// Runs entry(engine) with input as standard input until the engine ends itself.
void RunSession(FrontEnd* engine, const std::string& input, void (*entry)(FrontEnd*));
// Searches run by the sessions so far, for the statistics line.
long long SessionSearches();
