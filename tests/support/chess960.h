// The 960 start positions of Fischer random chess, numbered as usual (518 is the standard one).
#pragma once

#include <string>

// The start position with number n (0..959) as a FEN with Shredder castling letters.
std::string Chess960StartFen(int n);
