// Endings that a bare king cannot hold: one side has nothing but its king, the other mating
// material (a queen or a rook, bishops on both colours, or a bishop and a knight) and any
// pawns. Their score comes from here rather than from the weights, which see too few of them
// to know that such a lead is decisive; any evaluation of the default engine asks here first.
#pragma once

#include <cstdint>

struct Position;

// True for such an ending, with White's score in *white_score: a win beyond any ordinary lead,
// the larger the more material the winner keeps and the nearer the bare king stands to the
// edge, to a corner where it can be mated (one of the bishop's colour against bishop and
// knight) and to the other king.
bool BareKingWin(const Position* pos, int32_t* white_score);
