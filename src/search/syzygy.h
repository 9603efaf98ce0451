// The tablebases in the engine's own search: the settings of the Syzygy options and their
// application, the probe of a node inside the tree, the ranking of the root moves, and the
// score shown for a root the tables know. The reference engine never probes.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "movegen/movelist.h"

struct Engine;
struct PvLine;

inline constexpr int SYZYGY_PROBE_DEPTH_DEFAULT = 1;
inline constexpr int SYZYGY_PROBE_DEPTH_MAX = 100;
inline constexpr int SYZYGY_PROBE_LIMIT_DEFAULT = 7;
inline constexpr int SYZYGY_PROBE_LIMIT_MAX = 7;

struct TablebaseSettings {
  int32_t probe_depth;  // SyzygyProbeDepth: the least remaining depth of a probed node
  int32_t probe_limit;  // SyzygyProbeLimit: the most pieces of a probed position
  uint8_t rule50;       // Syzygy50MoveRule: a win the fifty-move rule spoils is a draw
  // min(probe_limit, the largest table found): positions of more pieces are never probed,
  // and 0 (no tables) turns probing off. The only field the tree reads before a probe.
  int32_t pieces;
};

// The root as the tables rank it, for the reports: the score each kept move keeps.
struct TablebaseRoot {
  int32_t count;  // moves kept; 0 when the root was not ranked
  Move moves[MAX_MOVES];
  int32_t scores[MAX_MOVES];
};

// The defaults: no tables in use by this engine (the folders are the process's).
void ResetTablebaseSettings(Engine* engine);

// SyzygyPath: replaces the tables by those of the ':'-separated folders ("" or "<empty>" for
// none). report gets one line or more, separated by '\n' (each for the front end to print
// after the option's name): the tables found and the largest piece count, then every folder
// or file skipped. Refused (false, the tables unchanged)
// while a search runs.
bool ApplySyzygyPath(Engine* engine, const std::string& path, std::string* report);
// SyzygyProbeDepth, SyzygyProbeLimit and Syzygy50MoveRule; the values are clamped to their
// ranges.
void ApplySyzygyProbeDepth(Engine* engine, int depth);
void ApplySyzygyProbeLimit(Engine* engine, int pieces);
void ApplySyzygy50MoveRule(Engine* engine, bool on);

// The tables' verdict on the node at ply, for a node the search has entered with depth to
// go. True when the position was probed: *value is the proven score (a win TB_WIN_SCORE -
// ply, a loss its negation, a draw 0) and *bound the kind of bound it is (BOUND_LOWER for a
// win, which a mate may better; BOUND_UPPER for a loss; BOUND_EXACT for a draw). Call only
// where engine->tb.pieces != 0.
bool ProbeTablebaseNode(Engine* engine, int ply, int depth, int32_t* value, int* bound);

// At the start of a search of the engine's own: when the root is in the tables, keeps only
// the root moves (of the list, which searchmoves may have cut) that keep its best value, and
// notes their scores for the reports. Otherwise clears the note.
void RankTablebaseRoot(Engine* engine);

// The score to show for a line: a ranked root shows its tablebase score unless the search
// found a mate.
int32_t ShownScore(const Engine* engine, const PvLine* line);
// Whether the reports carry tablebase hits (only with tables in use, so that output without
// them stays as it was).
bool ShowsTablebaseHits(const Engine* engine);
