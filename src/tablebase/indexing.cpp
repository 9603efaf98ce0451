// The tables below are built from their definitions at compile time rather than written out:
// each says in a line what the format means by it.
#include "tablebase/indexing.h"

#include <array>
#include <utility>

namespace {

constexpr int Transpose(int s) { return ((s & 7) << 3) | (s >> 3); }
// +1 below the a1-h8 diagonal (rank above file), -1 above it, 0 on it.
constexpr int DiagonalSide(int s) { return (s >> 3) > (s & 7) ? 1 : (s >> 3) < (s & 7) ? -1 : 0; }
constexpr int Distance(int a, int b) {
  const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
  const int f = df < 0 ? -df : df, r = dr < 0 ? -dr : dr;
  return f > r ? f : r;
}

// The ten squares of the a1-d1-d4 triangle, those off the diagonal first.
constexpr int triangle_square[10] = {B1, C1, D1, C2, D2, D3, A1, B2, C3, D4};

// For every square, the triangle square its class under the eight board symmetries maps to.
constexpr std::array<uint8_t, 64> triangle = [] {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    int c = s;
    if (c & 4) c ^= 7;
    if (c & 32) c ^= 56;
    if (DiagonalSide(c) > 0) c = Transpose(c);
    for (int i = 0; i < 10; ++i)
      if (triangle_square[i] == c) t[s] = static_cast<uint8_t>(i);
  }
  return t;
}();

// Squares above the diagonal numbered 0..27 in square order, each square below it taking its
// mirror image's number, the diagonal's eight 28..35.
constexpr std::array<uint8_t, 64> lower = [] {
  std::array<uint8_t, 64> t{};
  int next = 0;
  for (int s = 0; s < 64; ++s)
    if (DiagonalSide(s) < 0) t[s] = t[Transpose(s)] = static_cast<uint8_t>(next++);
  for (int r = 0; r < 8; ++r) t[9 * r] = static_cast<uint8_t>(28 + r);
  return t;
}();

// The two kings of a pawnless table with no third single piece: the first in the triangle,
// the second anywhere not touching it, and above or on the diagonal when the first is on it.
// Pairs with a piece off the diagonal are numbered first, the 21 with both on it last.
constexpr std::array<std::array<int16_t, 64>, 10> kings_index = [] {
  std::array<std::array<int16_t, 64>, 10> t{};
  for (auto& row : t) row.fill(-1);
  int next = 0;
  for (int i = 0; i < 10; ++i)
    for (int s = 0; s < 64; ++s)
      if (Distance(triangle_square[i], s) > 1 && (i < 6 || DiagonalSide(s) < 0)) t[i][s] = static_cast<int16_t>(next++);
  for (int i = 6; i < 10; ++i)
    for (int s = 0; s < 64; ++s)
      if (Distance(triangle_square[i], s) > 1 && DiagonalSide(s) == 0) t[i][s] = static_cast<int16_t>(next++);
  return t;
}();
static_assert(kings_index[9][H8] == 461 && kings_index[6][A1 + 18] == 441);

// Pawn squares: the leading pawn's order, file a (mirrored h) first, low ranks first within a file.
constexpr int MirrorFile(int s) { return (s & 7) < 4 ? (s & 7) : 7 - (s & 7); }
constexpr std::array<uint8_t, 64> pawn_rank_order = [] {
  std::array<uint8_t, 64> t{};
  for (int s = A2; s <= H7; ++s) t[s] = static_cast<uint8_t>(6 * MirrorFile(s) + (s >> 3) - 1);
  return t;
}();
// The other leading pawns' order: central files and high ranks first, of each pair of mirror
// squares the one on the a-d half after its partner.
constexpr std::array<uint8_t, 64> pawn_twist = [] {
  std::array<uint8_t, 64> t{};
  for (int s = A2; s <= H7; ++s)
    t[s] = static_cast<uint8_t>(12 * (3 - MirrorFile(s)) + 2 * (6 - (s >> 3)) + ((s & 7) < 4 ? 1 : 0));
  return t;
}();
static_assert(pawn_twist[E7] == 0 && pawn_twist[A2] == 47 && pawn_twist[H2] == 46 && pawn_rank_order[B2] == 6);

constexpr std::array<std::array<uint64_t, TB_MAX_PIECES + 1>, 64> binomial = [] {
  std::array<std::array<uint64_t, TB_MAX_PIECES + 1>, 64> c{};
  for (int n = 0; n < 64; ++n) {
    c[n][0] = 1;
    for (int k = 1; k <= TB_MAX_PIECES; ++k) c[n][k] = n == 0 ? 0 : c[n - 1][k - 1] + c[n - 1][k];
  }
  return c;
}();

// The square of each leading-pawn order number (files a-d only).
constexpr int PawnOfOrder(int j) { return 8 * (j % 6 + 1) + j / 6; }

// For k other leading pawns: the index of the leading pawn's order number within its file
// group (each placing of the others on squares of lower twist counted), and each group's total.
struct PawnLeadTables {
  uint64_t start[TB_MAX_PIECES][24];
  uint64_t file_total[TB_MAX_PIECES][4];
};
constexpr PawnLeadTables pawn_lead = [] {
  PawnLeadTables t{};
  for (int k = 0; k < TB_MAX_PIECES; ++k)
    for (int f = 0; f < 4; ++f) {
      uint64_t sum = 0;
      for (int j = 6 * f; j < 6 * f + 6; ++j) {
        t.start[k][j] = sum;
        sum += binomial[pawn_twist[PawnOfOrder(j)]][k];
      }
      t.file_total[k][f] = sum;
    }
  return t;
}();

// Positions of the pawnless lead groups: three single pieces, or the two kings.
constexpr uint64_t LEAD_THREE = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + 4 * 7 * 6;
constexpr uint64_t LEAD_KINGS = 462;
static_assert(LEAD_THREE == 31332);

// Adds the groups from piece `from` on: each group's squares, sorted, as a combination of the
// squares the pieces before it leave free (and, for pawns, of the 48 pawn squares).
uint64_t GroupsIndex(const TableEncoding& e, int from, int* sq, int pawn_group) {
  uint64_t idx = 0;
  for (int i = from; i < e.count;) {
    const int t = e.group[i];
    for (int a = i + 1; a < i + t; ++a)
      for (int b = a; b > i && sq[b - 1] > sq[b]; --b) std::swap(sq[b - 1], sq[b]);
    const int shift = i == pawn_group ? 8 : 0;
    uint64_t s = 0;
    for (int m = 0; m < t; ++m) {
      const int p = sq[i + m];
      int below = 0;
      for (int l = 0; l < i; ++l) below += sq[l] < p;
      s += binomial[p - below - shift][m + 1];
    }
    idx += s * e.factor[i];
    i += t;
  }
  return idx;
}

}  // namespace

uint64_t Binomial(int n, int k) { return binomial[n][k]; }

bool SetUpEncoding(TableEncoding* e, bool pawns, int lead, int other_pawns, int order, int order2, int file) {
  const int n = e->count;
  for (int i = 0; i < n; ++i) e->group[i] = 0, e->factor[i] = 0;
  e->group[0] = static_cast<uint8_t>(lead);
  int i = lead;
  if (other_pawns) {
    e->group[i] = static_cast<uint8_t>(other_pawns);
    i += other_pawns;
  }
  for (int j = i; j < n;) {
    int run = 1;
    while (j + run < n && e->piece[j + run] == e->piece[j]) ++run;
    e->group[j] = static_cast<uint8_t>(run);
    j += run;
  }
  bool lead_placed = false, second_placed = other_pawns == 0;
  int free_squares = 64 - i;
  uint64_t f = 1;
  for (int k = 0; k < 16 && (i < n || k == order || (other_pawns && k == order2)); ++k) {
    if (k == order) {
      e->factor[0] = f;
      f *= pawns ? pawn_lead.file_total[lead - 1][file] : lead == 3 ? LEAD_THREE : LEAD_KINGS;
      lead_placed = true;
    } else if (other_pawns && k == order2) {
      e->factor[lead] = f;
      f *= binomial[48 - lead][other_pawns];
      second_placed = true;
    } else {
      e->factor[i] = f;
      f *= binomial[free_squares][e->group[i]];
      free_squares -= e->group[i];
      i += e->group[i];
    }
  }
  e->size = f;
  return lead_placed && second_placed && i == n;
}

uint64_t PiecelessIndex(const TableEncoding& e, int lead, int* sq) {
  const int n = e.count;
  if (sq[0] & 4)
    for (int i = 0; i < n; ++i) sq[i] ^= 7;
  if (sq[0] & 32)
    for (int i = 0; i < n; ++i) sq[i] ^= 56;
  // The first lead piece off the diagonal decides whether the board is reflected in it.
  for (int i = 0; i < lead; ++i) {
    const int side = DiagonalSide(sq[i]);
    if (side == 0) continue;
    if (side > 0)
      for (int j = 0; j < n; ++j) sq[j] = Transpose(sq[j]);
    break;
  }
  uint64_t idx;
  if (lead == 3) {
    const int a = sq[0], b = sq[1], c = sq[2];
    const int b_skip = b > a;
    const int c_skip = (c > a) + (c > b);
    if (DiagonalSide(a))
      idx = triangle[a] * 63 * 62 + (b - b_skip) * 62 + (c - c_skip);
    else if (DiagonalSide(b))
      idx = 6 * 63 * 62 + (a >> 3) * 28 * 62 + lower[b] * 62 + (c - c_skip);
    else if (DiagonalSide(c))
      idx = 6 * 63 * 62 + 4 * 28 * 62 + (a >> 3) * 7 * 28 + ((b >> 3) - b_skip) * 28 + lower[c];
    else
      idx = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + (a >> 3) * 7 * 6 + ((b >> 3) - b_skip) * 6 + ((c >> 3) - c_skip);
  } else {
    idx = static_cast<uint64_t>(kings_index[triangle[sq[0]]][sq[1]]);
  }
  return idx * e.factor[0] + GroupsIndex(e, lead, sq, -1);
}

int LeadingPawnFile(int lead_pawns, int* sq) {
  for (int i = 1; i < lead_pawns; ++i)
    if (pawn_rank_order[sq[0]] > pawn_rank_order[sq[i]]) std::swap(sq[0], sq[i]);
  return MirrorFile(sq[0]);
}

uint64_t PawnIndex(const TableEncoding& e, int lead_pawns, int other_pawns, int* sq) {
  const int n = e.count;
  if (sq[0] & 4)
    for (int i = 0; i < n; ++i) sq[i] ^= 7;
  for (int a = 2; a < lead_pawns; ++a)
    for (int b = a; b > 1 && pawn_twist[sq[b - 1]] < pawn_twist[sq[b]]; --b) std::swap(sq[b - 1], sq[b]);
  const int k = lead_pawns - 1;
  uint64_t idx = pawn_lead.start[k][pawn_rank_order[sq[0]]];
  for (int i = 1; i < lead_pawns; ++i) idx += binomial[pawn_twist[sq[i]]][lead_pawns - i];
  return idx * e.factor[0] + GroupsIndex(e, lead_pawns, sq, other_pawns ? lead_pawns : -1);
}
