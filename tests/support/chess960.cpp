#include "support/chess960.h"

#include <cctype>

std::string Chess960StartFen(int n) {
  char rank[9] = "........";
  // The k-th still empty file, counted from the a-file.
  auto place = [&rank](int k, char piece) {
    for (int f = 0; f < 8; ++f)
      if (rank[f] == '.' && k-- == 0) {
        rank[f] = piece;
        return;
      }
  };
  rank[2 * (n % 4) + 1] = 'B';  // light-squared bishop on b, d, f or h
  n /= 4;
  rank[2 * (n % 4)] = 'B';      // dark-squared bishop on a, c, e or g
  n /= 4;
  place(n % 6, 'Q');
  n /= 6;
  static constexpr int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                         {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  place(knights[n][1], 'N');  // the later one first, so the earlier index still counts right
  place(knights[n][0], 'N');
  place(0, 'R');
  place(0, 'K');
  place(0, 'R');

  std::string white(rank), black(rank), castling;
  for (char& c : black) c = static_cast<char>(std::tolower(c));
  for (int f = 7; f >= 0; --f)
    if (rank[f] == 'R') castling += static_cast<char>('A' + f);
  for (int f = 7; f >= 0; --f)
    if (rank[f] == 'R') castling += static_cast<char>('a' + f);
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w " + castling + " - 0 1";
}
