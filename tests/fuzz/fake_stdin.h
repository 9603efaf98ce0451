// Standard input served from memory for the protocol fuzz targets. The engine reads its input
// a byte at a time with read(2) and tests it with select(2), as it must to see lines during a
// search; through a real pipe a single long line costs a second. The targets that include this
// are linked with --wrap=read,--wrap=select, which routes both calls on descriptor 0 here and
// every other call to the system.
#pragma once

#include <string>

// The bytes the engine will read next, replacing what was left.
void FakeStdinSet(const std::string& bytes);
// Bytes not read yet.
size_t FakeStdinLeft();
