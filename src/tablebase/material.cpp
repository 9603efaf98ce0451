/*
 * Converts between piece counts and table names, and decides which of two colour-swapped materials
 * owns the name. Parsing counts letters into a local material, checks it as a whole, and writes
 * the caller's only once every check has passed. A name refused for side order is answered with
 * the flipped material's name.
 */
#include "tablebase/material.h"

namespace {

constexpr char piece_letter[7] = {'?', 'P', 'N', 'B', 'R', 'Q', 'K'};

int TypeOfLetter(char ch) {
  for (int t = PAWN; t <= KING; ++t)
    if (piece_letter[t] == ch) return t;
  return NO_PIECE;
}

}  // namespace

Material FlippedMaterial(const Material& m) {
  Material f{};
  for (int t = PAWN; t <= KING; ++t) {
    f.count[WHITE][t] = m.count[BLACK][t];
    f.count[BLACK][t] = m.count[WHITE][t];
  }
  return f;
}

std::string MaterialName(const Material& m) {
  std::string name;
  for (int c = 0; c < 2; ++c) {
    if (c == BLACK) name += 'v';
    for (int t = KING; t >= PAWN; --t) name.append(m.count[c][t], piece_letter[t]);
  }
  return name;
}

bool IsCanonicalOrder(const Material& m) {
  int total[2] = {0, 0};
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t < KING; ++t) total[c] += m.count[c][t];
  // Piece count outranks strength: KNNvKQ is canonical, two against one, despite the queen.
  if (total[WHITE] != total[BLACK]) return total[WHITE] > total[BLACK];
  for (int t = QUEEN; t >= PAWN; --t)
    if (m.count[WHITE][t] != m.count[BLACK][t]) return m.count[WHITE][t] > m.count[BLACK][t];
  // Equal sides such as KQvKQ count as canonical, so either colour may come first.
  return true;
}

bool ParseTableName(const std::string& name, Material* m, std::string* why) {
  Material parsed{};
  int side = WHITE;
  int previous = KING + 1;  // letters of a side go from the king down
  for (char ch : name) {
    if (ch == 'v') {
      if (side == BLACK) return *why = "two 'v' in the name", false;
      side = BLACK;
      previous = KING + 1;
      continue;
    }
    const int t = TypeOfLetter(ch);
    if (t == NO_PIECE) return *why = std::string("'") + ch + "' is no piece letter", false;
    // Equal letters pass, so repeats like KNN are allowed, and so is KK, which the king count
    // below refuses.
    if (t > previous) return *why = "pieces not in the order K Q R B N P", false;
    previous = t;
    if (++parsed.count[side][t] > 8) return *why = "too many pieces of a kind", false;
  }
  if (side != BLACK) return *why = "no 'v' between the sides", false;
  if (parsed.count[WHITE][KING] != 1 || parsed.count[BLACK][KING] != 1)
    return *why = "each side needs exactly one king", false;
  const int total = parsed.Total();
  if (total < 3 || total > TB_MAX_PIECES) return *why = "a table holds 3 to 7 pieces", false;
  // For example, KBvKR ties on totals, loses on rooks, and the message suggests KRvKB.
  if (!IsCanonicalOrder(parsed)) return *why = "the stronger side must come first (" + MaterialName(FlippedMaterial(parsed)) + ")", false;
  *m = parsed;
  return true;
}
