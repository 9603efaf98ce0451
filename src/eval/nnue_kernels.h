// The network's arithmetic: accumulator refresh and update, and the output layer, as a plain
// scalar path and with AVX2 and AVX-512 where the build's target has them. Every path gives
// the same numbers (the tests compare them); the engine uses the widest one compiled.
#pragma once

#include <cstdint>

#if defined(__AVX2__) || defined(__AVX512BW__)
// g++ 12 warns inside its own AVX-512 headers, whose intrinsics pass an undefined vector as
// the unused merge source.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "eval/nnue_net.h"

// Feature rows are NNUE_HIDDEN 16-bit values, 64-byte aligned, as are accumulators.
using NnueRow = const int16_t*;

namespace nnue_scalar {

inline void Refresh(const int16_t* bias, const NnueRow* rows, int count, int16_t* out) {
  for (int i = 0; i < NNUE_HIDDEN; ++i) {
    int16_t v = bias[i];
    for (int r = 0; r < count; ++r) v = static_cast<int16_t>(v + rows[r][i]);
    out[i] = v;
  }
}

inline void Update(const int16_t* in, int16_t* out, const NnueRow* added, int added_count, const NnueRow* removed,
                   int removed_count) {
  for (int i = 0; i < NNUE_HIDDEN; ++i) {
    int16_t v = in[i];
    for (int r = 0; r < added_count; ++r) v = static_cast<int16_t>(v + added[r][i]);
    for (int r = 0; r < removed_count; ++r) v = static_cast<int16_t>(v - removed[r][i]);
    out[i] = v;
  }
}

// Sum of screlu(us) * weights[0, H) + screlu(them) * weights[H, 2H), screlu(x) = clamp(x, 0, QA)^2.
inline int64_t Output(const int16_t* us, const int16_t* them, const int16_t* weights) {
  int64_t sum = 0;
  for (int half = 0; half < 2; ++half) {
    const int16_t* x = half == 0 ? us : them;
    const int16_t* w = weights + half * NNUE_HIDDEN;
    for (int i = 0; i < NNUE_HIDDEN; ++i) {
      const int32_t v = x[i] < 0 ? 0 : x[i] > NNUE_QA ? NNUE_QA : x[i];
      sum += static_cast<int64_t>(v * v) * w[i];
    }
  }
  return sum;
}

}  // namespace nnue_scalar

// One register width: Vec holds LANES 16-bit values. The vector paths multiply the clamped
// value by its weight in 16 bits (exact while |weight| <= NNUE_SMALL_OUT_WEIGHT) and then by
// the value again into 32-bit lanes, which cannot overflow at this width: the static_assert.
template <class Isa>
struct NnueVector {
  using Vec = typename Isa::Vec;
  static constexpr int LANES = Isa::LANES;
  // Registers kept live per pass over the accumulator.
  static constexpr int CHUNK = Isa::REGISTERS;
  static_assert(NNUE_HIDDEN % (LANES * CHUNK) == 0);
  static_assert(int64_t{4} * NNUE_HIDDEN / LANES * NNUE_QA * NNUE_QA * NNUE_SMALL_OUT_WEIGHT < (int64_t{1} << 31));

  static void Refresh(const int16_t* bias, const NnueRow* rows, int count, int16_t* out) {
    for (int base = 0; base < NNUE_HIDDEN; base += LANES * CHUNK) {
      Vec acc[CHUNK];
      for (int k = 0; k < CHUNK; ++k) acc[k] = Isa::Load(bias + base + k * LANES);
      for (int r = 0; r < count; ++r)
        for (int k = 0; k < CHUNK; ++k) acc[k] = Isa::Add(acc[k], Isa::Load(rows[r] + base + k * LANES));
      for (int k = 0; k < CHUNK; ++k) Isa::Store(out + base + k * LANES, acc[k]);
    }
  }

  static void Update(const int16_t* in, int16_t* out, const NnueRow* added, int added_count, const NnueRow* removed,
                     int removed_count) {
    for (int base = 0; base < NNUE_HIDDEN; base += LANES * CHUNK) {
      Vec acc[CHUNK];
      for (int k = 0; k < CHUNK; ++k) acc[k] = Isa::Load(in + base + k * LANES);
      for (int r = 0; r < added_count; ++r)
        for (int k = 0; k < CHUNK; ++k) acc[k] = Isa::Add(acc[k], Isa::Load(added[r] + base + k * LANES));
      for (int r = 0; r < removed_count; ++r)
        for (int k = 0; k < CHUNK; ++k) acc[k] = Isa::Sub(acc[k], Isa::Load(removed[r] + base + k * LANES));
      for (int k = 0; k < CHUNK; ++k) Isa::Store(out + base + k * LANES, acc[k]);
    }
  }

  // Needs every |weight| <= NNUE_SMALL_OUT_WEIGHT.
  static int64_t Output(const int16_t* us, const int16_t* them, const int16_t* weights) {
    Vec sum = Isa::Zero();
    const Vec zero = Isa::Zero();
    const Vec qa = Isa::Broadcast(NNUE_QA);
    for (int half = 0; half < 2; ++half) {
      const int16_t* x = half == 0 ? us : them;
      const int16_t* w = weights + half * NNUE_HIDDEN;
      for (int i = 0; i < NNUE_HIDDEN; i += LANES) {
        const Vec v = Isa::Min(Isa::Max(Isa::Load(x + i), zero), qa);
        sum = Isa::Add32(sum, Isa::MulAddPairs(v, Isa::MulLow(v, Isa::Load(w + i))));
      }
    }
    return Isa::Sum32(sum);
  }

  // Any weights: the product of value and weight in 32 bits from its two 16-bit halves, then
  // times the value again (at most 255 * 255 * 32768, inside 32 bits), summed in 64-bit lanes.
  static int64_t OutputWide(const int16_t* us, const int16_t* them, const int16_t* weights) {
    Vec sum = Isa::Zero();
    const Vec zero = Isa::Zero();
    const Vec qa = Isa::Broadcast(NNUE_QA);
    for (int half = 0; half < 2; ++half) {
      const int16_t* x = half == 0 ? us : them;
      const int16_t* w = weights + half * NNUE_HIDDEN;
      for (int i = 0; i < NNUE_HIDDEN; i += LANES) {
        const Vec v = Isa::Min(Isa::Max(Isa::Load(x + i), zero), qa);
        const Vec wv = Isa::Load(w + i);
        const Vec low = Isa::MulLow(v, wv), high = Isa::MulHigh(v, wv);
        // The same interleaving for the products and the values keeps them in step.
        sum = Isa::Add64(sum, Isa::MulLow32(Isa::UnpackLow(low, high), Isa::UnpackLow(v, zero)));
        sum = Isa::Add64(sum, Isa::MulLow32(Isa::UnpackHigh(low, high), Isa::UnpackHigh(v, zero)));
      }
    }
    return Isa::Sum64(sum);
  }
};

#if defined(__AVX2__)
struct NnueAvx2 {
  using Vec = __m256i;
  static constexpr int LANES = 16;
  static constexpr int REGISTERS = 8;
  static Vec Load(const int16_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(int16_t* p, Vec v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
  static Vec Zero() { return _mm256_setzero_si256(); }
  static Vec Broadcast(int16_t v) { return _mm256_set1_epi16(v); }
  static Vec Min(Vec a, Vec b) { return _mm256_min_epi16(a, b); }
  static Vec Max(Vec a, Vec b) { return _mm256_max_epi16(a, b); }
  static Vec MulLow(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
  static Vec MulAddPairs(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
  static Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
  static Vec MulHigh(Vec a, Vec b) { return _mm256_mulhi_epi16(a, b); }
  static Vec UnpackLow(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
  static Vec UnpackHigh(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
  static Vec MulLow32(Vec a, Vec b) { return _mm256_mullo_epi32(a, b); }
  // acc's four 64-bit lanes plus the eight 32-bit lanes of v, sign-extended.
  static Vec Add64(Vec acc, Vec v) {
    acc = _mm256_add_epi64(acc, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(v)));
    return _mm256_add_epi64(acc, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(v, 1)));
  }
  static int64_t Sum64(Vec v) {
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
  }
  static int64_t Sum32(Vec v) {
    alignas(32) int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    int64_t s = 0;
    for (int32_t x : lanes) s += x;
    return s;
  }
};
using NnueAvx2Path = NnueVector<NnueAvx2>;
#endif

#if defined(__AVX512BW__)
struct NnueAvx512 {
  using Vec = __m512i;
  static constexpr int LANES = 32;
  static constexpr int REGISTERS = 8;
  static Vec Load(const int16_t* p) { return _mm512_load_si512(p); }
  static void Store(int16_t* p, Vec v) { _mm512_store_si512(p, v); }
  static Vec Add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
  static Vec Zero() { return _mm512_setzero_si512(); }
  static Vec Broadcast(int16_t v) { return _mm512_set1_epi16(v); }
  static Vec Min(Vec a, Vec b) { return _mm512_min_epi16(a, b); }
  static Vec Max(Vec a, Vec b) { return _mm512_max_epi16(a, b); }
  static Vec MulLow(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
  static Vec MulAddPairs(Vec a, Vec b) { return _mm512_madd_epi16(a, b); }
  static Vec Add32(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
  static Vec MulHigh(Vec a, Vec b) { return _mm512_mulhi_epi16(a, b); }
  static Vec UnpackLow(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
  static Vec UnpackHigh(Vec a, Vec b) { return _mm512_unpackhi_epi16(a, b); }
  static Vec MulLow32(Vec a, Vec b) { return _mm512_mullo_epi32(a, b); }
  // The even and the odd 32-bit lanes, each sign-extended in its 64-bit lane by shifts.
  static Vec Add64(Vec acc, Vec v) {
    acc = _mm512_add_epi64(acc, _mm512_srai_epi64(_mm512_slli_epi64(v, 32), 32));
    return _mm512_add_epi64(acc, _mm512_srai_epi64(v, 32));
  }
  static int64_t Sum64(Vec v) {
    alignas(64) int64_t lanes[8];
    _mm512_store_si512(lanes, v);
    int64_t s = 0;
    for (int64_t x : lanes) s += x;
    return s;
  }
  static int64_t Sum32(Vec v) {
    alignas(64) int32_t lanes[16];
    _mm512_store_si512(lanes, v);
    int64_t s = 0;
    for (int32_t x : lanes) s += x;
    return s;
  }
};
using NnueAvx512Path = NnueVector<NnueAvx512>;
#endif

// The engine's path: the widest the target has.
namespace nnue_kernel {

#if defined(__AVX512BW__)
using Path = NnueAvx512Path;
inline constexpr const char* NAME = "AVX-512";
#elif defined(__AVX2__)
using Path = NnueAvx2Path;
inline constexpr const char* NAME = "AVX2";
#else
inline constexpr const char* NAME = "scalar";
#endif

inline void Refresh(const int16_t* bias, const NnueRow* rows, int count, int16_t* out) {
#if defined(__AVX2__)
  Path::Refresh(bias, rows, count, out);
#else
  nnue_scalar::Refresh(bias, rows, count, out);
#endif
}

inline void Update(const int16_t* in, int16_t* out, const NnueRow* added, int added_count, const NnueRow* removed,
                   int removed_count) {
#if defined(__AVX2__)
  Path::Update(in, out, added, added_count, removed, removed_count);
#else
  nnue_scalar::Update(in, out, added, added_count, removed, removed_count);
#endif
}

// Output weights beyond the 16-bit product's bound take the wide path, exact and slower.
inline int64_t Output(const int16_t* us, const int16_t* them, const Network& net) {
#if defined(__AVX2__)
  if (net.small_out_weights) return Path::Output(us, them, net.out_weight);
  return Path::OutputWide(us, them, net.out_weight);
#else
  return nnue_scalar::Output(us, them, net.out_weight);
#endif
}

}  // namespace nnue_kernel
