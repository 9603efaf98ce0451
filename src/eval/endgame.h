// Endings that a bare king cannot hold: one side has nothing but its king, the other mating
// material (a queen or a rook, bishops on both colours, or a bishop and a knight) and any
// pawns. Their score comes from here rather than from the network, which saw too few of them
// in its games to know that such a lead is decisive; the default engine's evaluation asks here
// first.
#pragma once

#include <cstdint>

struct Position;

// True for such an ending, with White's score in *white_score: a win beyond any ordinary lead,
// the larger the more material the winner keeps and the nearer the bare king stands to the
// edge, to a corner where it can be mated (one of the bishop's colour against bishop and
// knight) and to the other king.
bool BareKingWin(const Position* pos, int32_t* white_score);

// Endings where one side has nothing but its king and the other no pawns. A win for the
// other side sets *white_drive to White's bonus for driving the bare king to the edge (or,
// against bishop and knight, to a corner of the bishop's colour).
enum BareKing { NOT_BARE_KING, BARE_KING_DRAW, BARE_KING_WIN };
BareKing BareKingEnding(const Position* pos, int32_t* white_drive);
