#pragma once
// The engine's exponential, for one value and for a vector of values.

#include "Vectors.h"

#include <bit>
#include <cstdint>

#include <immintrin.h>

namespace tolvane::kernels {
inline namespace TOLVANE_KERNEL_LEVEL {

// e^x for one value and for a vector of values, with the same bits either way.
// The engine uses its own exponential rather than the C library's so that
// activities are the same bits on every machine, at every processor level and
// whether a unit is computed alone or in a block (the C library picks its code
// by processor and has no vector form). Accuracy: measured against the true e^x
// the error stays below 1.25 ulp (the largest found is 1.21 ulp, at
// x = 0x1.35a8ded8c0630p+3, which gives ...ba66 where the correctly rounded
// value ends ...ba67), and the result is within one ulp of glibc's exp; it is
// not correctly rounded.
//
// x = (64 m + j) ln2/64 + r with |r| <= ln2/128 (ln2/64 split in two so that
// its high part times the whole number is exact); e^x = 2^m 2^(j/64) e^r, with
// 2^(j/64) from a table of correctly rounded values and e^r - 1 from its Taylor
// polynomial of degree 5.
//
// The activation of every unit waits for an exponential, so its chain of
// dependent operations is kept short: the whole number 64 m + j comes out of
// one addition of a shifter, both as a double and in the low bits of the sum,
// so no conversion instruction is needed (processors before AVX-512 have none
// for 64-bit integers); over the range where results are well inside the
// normal numbers the scale 2^m goes into the table value (exactly) while the
// polynomial is evaluated, and no special case is tested on the way. Outside
// that range results are rounded once into the subnormal range by scaling in
// two steps, and a vector with a lane there is done lane by lane.
namespace exp_detail {

inline constexpr double Table[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};

inline constexpr double Highest = 709.782712893383973096;   // e^x overflows above
inline constexpr double Lowest = -745.13321910194110842;    // e^x rounds to 0 below
// The range of the short chain: down to FastLow results stay so far above the
// subnormal numbers that even a subnormal t 2^m x p is rounded far below an ulp
// of the result; up to FastHigh, 2^m stays a normal number.
inline constexpr double FastLow = -700;
inline constexpr double FastHigh = 709;
inline constexpr double Shifter = 0x1.8p52;                       // adding it rounds to a whole number
inline constexpr std::int64_t ShifterBits = 0x4338000000000000;   // its bit pattern
inline constexpr double InvLn2Over64 = 0x1.71547652b82fep+6;
inline constexpr double Ln2Over64Hi = 0x1.62e42fee00000p-7;   // 32 significant bits
inline constexpr double Ln2Over64Lo = 0x1.a39ef35793c76p-39;

// r = x - k ln2/64 for the whole number k nearest to x 64/ln2.
template <typename T>
inline T Remainder(T x, T k)
{
    return (x - k * Ln2Over64Hi) - k * Ln2Over64Lo;
}

// e^r - 1 to degree 5, in Estrin's form: the parts are independent, which
// shortens the chain of dependent operations.
template <typename T>
inline T Polynomial(T r)
{
    const T r2 = r * r;
    const T r4 = r2 * r2;
    const T low = 0.5 + r * (1.0 / 6);
    const T high = 1.0 / 24 + r * (1.0 / 120);
    return (r + r2 * low) + r4 * high;
}

inline double PowerOfTwo(std::int64_t m)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(m + 1023) << 52);
}

// 2^(n >> 6) in every lane. (n >> 6) << 52 keeps bits 6 and up of n: the same
// as n << 46 with its low 52 bits cleared (the processors before AVX-512 have
// no arithmetic shift of 64-bit lanes).
inline Vec PowerOfTwoOfWhole(Lanes n)
{
    constexpr std::uint64_t exponentField = 0xfff0000000000000ull;
    return (Vec)((((Bits)n << 46) & exponentField) + (1023ull << 52));
}

// Table[j] in every lane. With AVX-512 the table lives in eight registers and
// is read by permutes, with AVX2 by a gather; SSE2 reads it lane by lane.
inline Vec TableEntries(Lanes j)
{
#if defined(__AVX512F__) && defined(__AVX512DQ__)
    const auto part = [&](int quarter) {
        return _mm512_permutex2var_pd(_mm512_loadu_pd(Table + 16 * quarter), (__m512i)j,
                                      _mm512_loadu_pd(Table + 16 * quarter + 8));
    };
    const __mmask8 odd = _mm512_test_epi64_mask((__m512i)j, _mm512_set1_epi64(16));
    const __mmask8 high = _mm512_test_epi64_mask((__m512i)j, _mm512_set1_epi64(32));
    const __m512d low = _mm512_mask_blend_pd(odd, part(0), part(1));
    const __m512d upper = _mm512_mask_blend_pd(odd, part(2), part(3));
    return (Vec)_mm512_mask_blend_pd(high, low, upper);
#elif defined(__AVX2__)
    return (Vec)_mm256_i64gather_pd(Table, (__m256i)j, 8);
#else
    return Vec{Table[j[0]], Table[j[1]]};
#endif
}

// x 64/ln2 rounded to the nearest whole number k (ties to even): as a double
// and as the integer n in the low bits of the shifted sum (|k| < 2^51).
struct WholeNumber {
    double K;
    std::int64_t N;
};

inline WholeNumber NearestMultiple(double x)
{
    const double shifted = x * InvLn2Over64 + Shifter;
    return {shifted - Shifter, std::bit_cast<std::int64_t>(shifted) - ShifterBits};
}

// e^x outside [FastLow, FastHigh]: NaN, overflow, underflow and results near
// the ends of the double range.
inline double ExpOutsideFastRange(double x)
{
    if (x != x) return x;
    if (x > Highest) return __builtin_inf();
    if (x < Lowest) return 0.0;
    const auto [k, n] = NearestMultiple(x);
    const double t = Table[n & 63];
    const double y = t + t * Polynomial(Remainder(x, k));
    const std::int64_t m = n >> 6;
    const std::int64_t m1 = m >> 1;
    return y * PowerOfTwo(m1) * PowerOfTwo(m - m1);
}

}   // namespace exp_detail

inline double Exp(double x)
{
    using namespace exp_detail;
    if (!(x >= FastLow && x <= FastHigh)) [[unlikely]]
        return ExpOutsideFastRange(x);
    const auto [k, n] = NearestMultiple(x);
    const double scaled = Table[n & 63] * PowerOfTwo(n >> 6);   // exact: a normal number
    const double p = Polynomial(Remainder(x, k));
    return scaled + scaled * p;
}

inline Vec Exp(Vec x)
{
    using namespace exp_detail;
    if (!AllWithin(x, FastLow, FastHigh)) [[unlikely]] {
        Vec result{};
        for (int lane = 0; lane < Width; ++lane) result[lane] = Exp(x[lane]);
        return result;
    }
    const Vec shifted = x * InvLn2Over64 + Shifter;
    const Vec k = shifted - Shifter;
    const Lanes n = (Lanes)shifted - ShifterBits;
    const Vec scaled = TableEntries(n & 63) * PowerOfTwoOfWhole(n);
    const Vec p = Polynomial(Remainder(x, k));
    return scaled + scaled * p;
}

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane::kernels
