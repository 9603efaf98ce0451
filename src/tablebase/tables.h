// The tables on disk: finding them in the folders of a path, mapping each file at its first
// probe, and reading the value a table stores for a position.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

struct TablebaseInfo {
  int tables = 0;      // materials with a WDL file (the ones probing can use)
  int wdl_files = 0;
  int dtz_files = 0;
  int largest = 0;     // most pieces of those tables, 0 when none
  // One line per folder or file that was skipped or refused, for `info string` lines.
  std::vector<std::string> messages;
};

// Replaces the process's tables by those in the ':'-separated folders of paths ("" or
// "<empty>" for none). Every file's header is read and checked now; a file is mapped at its
// first probe. An unreadable folder or file is reported in messages and skipped, and so is a
// file that is damaged or wrongly named. Must not run while any thread probes.
TablebaseInfo TablebaseInit(const std::string& paths);

// The most pieces of any table found, 0 without tables: the search's test before probing.
// Written only by TablebaseInit.
extern int tablebase_largest;
inline int TablebaseLargest() { return tablebase_largest; }

enum class TableRead { OK, MISSING, OTHER_SIDE, DAMAGED };

// The WDL value the table stores for pos (-2 loss .. 2 win for the side to move), taken as is:
// captures and en passant not looked at. pos must have at most TablebaseLargest() pieces and no
// castling rights.
TableRead ReadWdlTable(const Position* pos, int* wdl);

// The DTZ the table stores for pos, whose WDL value is wdl (not 0), as signed plies with
// 100 added for cursed wins and blessed losses. OTHER_SIDE when the file holds only the other
// side to move. The value may be one ply too long where the file counts in moves.
TableRead ReadDtzTable(const Position* pos, int wdl, int* dtz);
