// The weights of the tapered evaluation: one flat table of blocks, so that the tuner can
// read and write every weight by index and the evaluation can address each by a constant.
// Most blocks hold packed middle-game/end-game pairs (Score); the king-danger blocks hold
// plain integers, the units of the danger sum that the evaluation squares.
#pragma once

#include <cstdint>

// Middle-game value in the low 16 bits, end-game value in the high 16 bits, so one add
// sums both. The end-game half is read rounded, which undoes the borrow a negative
// middle-game half takes from it.
using Score = int32_t;

constexpr Score S(int mg, int eg) { return static_cast<Score>(static_cast<uint32_t>(eg) << 16) + mg; }
constexpr int MgOf(Score s) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(s))); }
constexpr int EgOf(Score s) {
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(s) + 0x8000u) >> 16));
}

static_assert(MgOf(S(-5, 7)) == -5 && EgOf(S(-5, 7)) == 7 && EgOf(S(3, -9)) == -9 && MgOf(S(-3, -9)) == -3);
static_assert(MgOf(3 * S(-5, 7) - S(1, 1)) == -16 && EgOf(3 * S(-5, 7) - S(1, 1)) == 20);

enum WeightBlock : int {
  // Pairs.
  W_PIECE_VALUE,        // pawn .. queen
  W_PST,                // 6 piece types x 32 squares: a-d files, ranks from the own side
  W_MOBILITY_KNIGHT,    // by safe squares reached
  W_MOBILITY_BISHOP,
  W_MOBILITY_ROOK,
  W_MOBILITY_QUEEN,
  W_PAWN_ISOLATED,
  W_PAWN_DOUBLED,
  W_PAWN_BACKWARD,
  W_PAWN_CONNECTED,     // by relative rank
  W_PASSED,             // by relative rank
  W_PASSED_FREE,        // every square to promotion empty, by relative rank
  W_PASSED_SAFE,        // ... and none of them attacked, by relative rank
  W_PASSED_KING_OWN,    // per step of distance from the own king to the stop square, by rank
  W_PASSED_KING_ENEMY,  // the same for the enemy king
  W_PASSED_UNSTOPPABLE, // pawn ending, the enemy king outside the pawn's square
  W_THREAT_BY_PAWN,     // by victim, pawn .. queen
  W_THREAT_BY_MINOR,    // victim worth more than a minor, or undefended
  W_THREAT_BY_ROOK,     // victim a queen, or undefended
  W_BISHOP_PAIR,
  W_ROOK_OPEN,
  W_ROOK_SEMI_OPEN,
  W_ROOK_SEVENTH,       // with enemy pawns there or the enemy king on the last rank
  W_OUTPOST,            // knight, bishop on a square of ranks 4 to 6 that a pawn defends and no enemy pawn can attack
  W_KING_SHELTER,       // per file at the king: the rank of its own nearest pawn there from the king's rank up, 0 for none
  W_KING_STORM,         // the same for the nearest enemy pawn
  W_BISHOP_PAWNS,       // per own pawn on the squares of a bishop's colour, per bishop
  W_MINOR_BEHIND_PAWN,  // knight, bishop with a pawn of either side right in front of it
  W_THREAT_BY_PUSH,     // per enemy piece a safe pawn push would attack
  W_PAWN_WEAK_UNOPPOSED, // isolated or backward pawn with no enemy pawn in front of it
  W_KING_PROTECTOR,     // per step of distance from a knight, bishop to its own king
  W_HANGING,            // per enemy piece or pawn attacked and undefended
  W_THREAT_BY_KING,     // per undefended enemy piece or pawn the king attacks
  W_ROOK_QUEEN_FILE,    // rook on the file of the enemy queen
  W_ROOK_BEHIND_PASSED, // per passed pawn with a rook behind it on its file: own, enemy
  W_PIECE_PAWNS,        // per own pawn, per knight and per rook
  W_KING_PAWN_DISTANCE, // per step from the king to the nearest pawn of either side
  W_PAWNLESS_FLANK,     // king on a flank without pawns
  W_BISHOP_LONG_DIAGONAL, // bishop that sees both centre squares of its colour past the pawns
  W_TEMPO,
  // Plain integers: units of the danger to a king.
  W_KD_ATTACKER,        // per attacker of the king zone, knight .. queen
  W_KD_ZONE_HITS,       // per zone square attacked, counted per attacker
  W_KD_SAFE_CHECK,      // per square giving a check that the defender does not guard, knight .. queen
  W_KD_WEAK_ZONE,       // per zone square attacked and guarded by nothing but the king
  W_KD_NO_QUEEN,        // the attacker has no queen
  W_KD_SHELTER,         // per own pawn on the three files around the king, two ranks ahead
  W_KD_BIAS,
  WEIGHT_BLOCK_COUNT
};

struct WeightBlockInfo {
  const char* name;
  int size;
  bool pair;
};

inline constexpr WeightBlockInfo weight_blocks[WEIGHT_BLOCK_COUNT] = {
    {"piece_value", 5, true},      {"pst", 6 * 32, true},          {"mobility_knight", 9, true},
    {"mobility_bishop", 14, true}, {"mobility_rook", 15, true},    {"mobility_queen", 28, true},
    {"pawn_isolated", 1, true},    {"pawn_doubled", 1, true},      {"pawn_backward", 1, true},
    {"pawn_connected", 8, true},   {"passed", 8, true},            {"passed_free", 8, true},
    {"passed_safe", 8, true},      {"passed_king_own", 8, true},   {"passed_king_enemy", 8, true},
    {"passed_unstoppable", 1, true}, {"threat_by_pawn", 5, true},  {"threat_by_minor", 5, true},
    {"threat_by_rook", 5, true},   {"bishop_pair", 1, true},       {"rook_open", 1, true},
    {"rook_semi_open", 1, true},   {"rook_seventh", 1, true},      {"outpost", 2, true},
    {"king_shelter", 8, true},     {"king_storm", 8, true},        {"bishop_pawns", 1, true},
    {"minor_behind_pawn", 1, true}, {"threat_by_push", 1, true},   {"pawn_weak_unopposed", 1, true},
    {"king_protector", 2, true},   {"hanging", 1, true},           {"threat_by_king", 1, true},
    {"rook_queen_file", 1, true},  {"rook_behind_passed", 2, true}, {"piece_pawns", 2, true},
    {"king_pawn_distance", 1, true}, {"pawnless_flank", 1, true},  {"bishop_long_diagonal", 1, true},
    {"tempo", 1, true},
    {"kd_attacker", 4, false},     {"kd_zone_hits", 1, false},     {"kd_safe_check", 4, false},
    {"kd_weak_zone", 1, false},    {"kd_no_queen", 1, false},      {"kd_shelter", 1, false},
    {"kd_bias", 1, false},
};

constexpr int BlockOffset(int block) {
  int offset = 0;
  for (int b = 0; b < block; ++b) offset += weight_blocks[b].size;
  return offset;
}

inline constexpr int WEIGHT_COUNT = BlockOffset(WEIGHT_BLOCK_COUNT);
inline constexpr int KD_FIRST = BlockOffset(W_KD_ATTACKER);
inline constexpr int KD_COUNT = WEIGHT_COUNT - KD_FIRST;

// The index of entry i of a block.
constexpr int W(WeightBlock block, int i = 0) { return BlockOffset(block) + i; }

// The danger d (the sum of the king-danger units, when positive) costs the king's side
// d * d / KD_MG_DIVISOR in the middle game and d / KD_EG_DIVISOR in the end game.
inline constexpr int KD_MG_DIVISOR = 512;
inline constexpr int KD_EG_DIVISOR = 8;

// The phase: 0 with no pieces but kings and pawns, PHASE_MAX with the full set or more.
inline constexpr int PHASE_MAX = 24;
inline constexpr int phase_weight[7] = {0, 0, 1, 1, 2, 4, 0};

// End-game scale: SCALE_NORMAL keeps the end-game half as it is.
inline constexpr int SCALE_NORMAL = 64;

// The table itself is eval/tuned_weights.h, written by tools/tune: a constant the compiler
// sees, so that a weight at a fixed index becomes an immediate operand.
