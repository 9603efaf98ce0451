// Symmetric twins of a FEN, for evaluation symmetry tests.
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

// The position mirrored left to right (a-file to h-file), for positions without castling rights.
inline std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, rest;
  in >> board;
  std::getline(in, rest);
  std::string out, rank;
  // Appends the collected rank to out, reversed. Counts are first spelled out as single '1's,
  // because only then does reversing keep each gap in place: "3p4" becomes "111p1111", then
  // "1111p111", then "4p3".
  auto flush = [&] {
    std::string expanded;
    for (char ch : rank) expanded += std::isdigit(static_cast<unsigned char>(ch)) ? std::string(ch - '0', '1') : std::string(1, ch);
    std::string reversed(expanded.rbegin(), expanded.rend());
    int empty = 0;
    for (char ch : reversed) {
      if (ch == '1') {
        ++empty;
        continue;
      }
      if (empty) out += static_cast<char>('0' + empty);
      empty = 0;
      out += ch;
    }
    if (empty) out += static_cast<char>('0' + empty);
    rank.clear();
  };
  for (char ch : board) {
    if (ch == '/') {
      flush();
      out += '/';
    } else {
      rank += ch;
    }
  }
  // The last rank has no '/' after it to trigger this.
  flush();
  std::istringstream fields(rest);
  std::string side, castling, ep, tail;
  fields >> side >> castling >> ep;
  std::getline(fields, tail);
  // Files mirror the same way: 'c' becomes 'f'.
  if (ep != "-") ep[0] = static_cast<char>('a' + 'h' - ep[0]);
  return out + " " + side + " " + castling + " " + ep + tail;
}
