// The colour-flipped twin of a FEN, for evaluation symmetry tests.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

// The colour-flipped position: board mirrored top to bottom, colours and side to move swapped.
inline std::string FlipFen(const std::string& fen) {
  // Each field is rewritten on its own; the counters after the en-passant field go through
  // unchanged.
  std::istringstream in(fen);
  std::string board, side, castling, ep, rest;
  in >> board >> side >> castling >> ep;
  // rest keeps its leading space, which is why the return joins it to ep without adding one.
  std::getline(in, rest);
  std::string ranks[8];
  int r = 0;
  for (char ch : board) {
    if (ch == '/') {
      ++r;
      continue;
    }
    // toupper leaves digits as they are, so counts of empty squares pass through.
    ranks[r] += std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                              : static_cast<char>(std::toupper(ch));
  }
  std::string flipped;
  for (int i = 7; i >= 0; --i) flipped += ranks[i] + (i ? "/" : "");
  std::string rights;
  // Black's rights become White's and are written first, which keeps the capitals in front: "Kq"
  // turns into "Qk".
  if (castling != "-") {
    for (char ch : castling)
      if (std::islower(static_cast<unsigned char>(ch))) rights += static_cast<char>(std::toupper(ch));
    for (char ch : castling)
      if (std::isupper(static_cast<unsigned char>(ch))) rights += static_cast<char>(std::tolower(ch));
  } else {
    rights = "-";
  }
  // Ranks mirror around the middle, so '6' becomes '3' and the file stays.
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return flipped + (side == "w" ? " b " : " w ") + rights + " " + ep + rest;
}
