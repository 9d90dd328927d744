#pragma once
// The engine's inner loops over whole rows of a weight array, written with the
// compiler's vector extension in blocks of Width receiving units.
//
// This header is compiled once for every processor level the engine has a
// kernel set for (see KernelSet.h), each time in a namespace of its own named
// by TOLVANE_KERNEL_LEVEL, and once more for the engine's shared code. Width is
// the natural vector of the level: 8 doubles with AVX-512, 4 with AVX2, 2 with
// SSE2. Rows are laid out in blocks of BlockWidth (8) doubles, a whole number
// of vectors at every level.
//
// Every lane is its own receiving unit: a sum over sending units runs down the
// rows in increasing order exactly as the scalar rules run it, and no sum is
// ever split across lanes. The results are therefore the same bits whatever
// the width.

#include "Array2D.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include <immintrin.h>

#ifndef TOLVANE_KERNEL_LEVEL
#define TOLVANE_KERNEL_LEVEL shared
#endif

namespace tolvane::kernels {
inline namespace TOLVANE_KERNEL_LEVEL {

#if defined(__AVX512F__) && defined(__AVX512DQ__)
inline constexpr int Width = 8;
inline constexpr int VectorRegisters = 32;
#elif defined(__AVX2__)
inline constexpr int Width = 4;
inline constexpr int VectorRegisters = 16;
#else
inline constexpr int Width = 2;
inline constexpr int VectorRegisters = 16;
#endif
static_assert(BlockWidth % Width == 0, "a row block holds whole vectors");

using Vec = double __attribute__((vector_size(Width * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(Width * sizeof(double))));
using Lanes = std::int64_t __attribute__((vector_size(Width * sizeof(double))));

// Every vector the kernels move starts a whole number of vectors after a
// 64-byte boundary, so vectors are moved with aligned loads and stores.
using AlignedVec = double __attribute__((vector_size(Width * sizeof(double)), may_alias));

inline Vec Load(const double* p) { return *reinterpret_cast<const AlignedVec*>(p); }

inline void Store(double* p, Vec v) { *reinterpret_cast<AlignedVec*>(p) = v; }

// Vectors needed to hold columns 1..lastColumn.
constexpr int VectorsFor(int lastColumn) { return (lastColumn + Width - 1) / Width; }

// a in every lane (not formed as a + 0, which would turn -0 into +0).
inline Vec Broadcast(double a) { return __builtin_shuffle(Vec{a}, Lanes{}); }

// Lane `lane` of v in every lane.
inline Vec BroadcastLane(Vec v, int lane) { return __builtin_shuffle(v, Lanes{} + lane); }

// True when every lane holds a finite value: v - v is 0 in finite lanes and a
// NaN in the others.
inline bool AllFinite(Vec v)
{
#if defined(__AVX512F__) && defined(__AVX512DQ__)
    return _mm512_fpclass_pd_mask((__m512d)v, 0x99) == 0;   // no NaN and no infinity of either sign
#elif defined(__AVX2__)
    const __m256d d = _mm256_sub_pd((__m256d)v, (__m256d)v);
    return _mm256_movemask_pd(_mm256_cmp_pd(d, d, _CMP_UNORD_Q)) == 0;
#else
    const __m128d d = _mm_sub_pd((__m128d)v, (__m128d)v);
    return _mm_movemask_pd(_mm_cmpunord_pd(d, d)) == 0;
#endif
}

// True when low <= v <= high in every lane (false for a NaN).
inline bool AllWithin(Vec v, double low, double high)
{
#if defined(__AVX512F__) && defined(__AVX512DQ__)
    const __m512d x = (__m512d)v;
    return (_mm512_cmp_pd_mask(x, _mm512_set1_pd(low), _CMP_GE_OQ)
            & _mm512_cmp_pd_mask(x, _mm512_set1_pd(high), _CMP_LE_OQ))
        == 0xff;
#elif defined(__AVX2__)
    const __m256d x = (__m256d)v;
    const __m256d within = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(low), _CMP_GE_OQ),
                                         _mm256_cmp_pd(x, _mm256_set1_pd(high), _CMP_LE_OQ));
    return _mm256_movemask_pd(within) == 0xf;
#else
    const __m128d x = (__m128d)v;
    const __m128d within = _mm_and_pd(_mm_cmpge_pd(x, _mm_set1_pd(low)), _mm_cmple_pd(x, _mm_set1_pd(high)));
    return _mm_movemask_pd(within) == 0x3;
#endif
}

// Zeroes columns 1..lastColumn of a working row (and the rest of their vectors).
inline void ZeroColumns(double* row, int lastColumn)
{
    for (int v = 0; v < VectorsFor(lastColumn); ++v) Store(row + 1 + v * Width, Vec{});
}

// Calls kernel.template operator()<V>(column) over the vectors of columns
// 1..lastColumn, V vectors at a time (at most Most), the remainder last.
template <int Most, typename Kernel>
inline void RemainingGroup(int vectors, int column, Kernel& kernel)
{
    if constexpr (Most > 0) {
        if (vectors == Most)
            kernel.template operator()<Most>(column);
        else
            RemainingGroup<Most - 1>(vectors, column, kernel);
    }
}

template <int Most, typename Kernel>
inline void OverColumnGroups(int lastColumn, Kernel&& kernel)
{
    int vectors = VectorsFor(lastColumn);
    int column = 1;
    for (; vectors >= Most; vectors -= Most, column += Most * Width) kernel.template operator()<Most>(column);
    RemainingGroup<Most - 1>(vectors, column, kernel);
}

// Vectors of sums kept in registers while a loop runs down the rows; the rest
// of the registers hold weights and broadcasts. A sum over the rows alone: with
// AVX2 eight vectors (a hidden layer of 32 units) go in one pass, so each input
// is broadcast once and eight independent chains of additions keep the adders
// busy.
inline constexpr int SumsPerSumPass = Width == 4 ? 8 : 4;
// Several patterns at once: four patterns times this many vectors of sums.
inline constexpr int SumsPerPatternPass = VectorRegisters / 8;
// Learning: the gains are read from memory as operands of the products, so
// only the sums (or the probe) take registers, and the fewer passes a layer
// needs, the fewer broadcasts and loop steps it costs.
inline constexpr int SumsPerTrainPass = VectorRegisters / 2;

// net(c) += a(s) x w(s, c) for s = 1..senders, for the V vectors of receiving
// units that start at column `column` (Fresh: net(c) = the sum, from zero).
// The sums stay in registers while the loop runs down the rows.
template <int V, bool Fresh>
inline void AccumulateColumns(double* net, const double* a, int senders, const Array2D<double>& w, int column)
{
    Vec acc[V];
    for (int v = 0; v < V; ++v) acc[v] = Fresh ? Vec{} : Load(net + column + v * Width);
    const double* row = w.Row(0) + column;
    const std::size_t stride = w.RowStride();
    // Two rows a turn: with a few vectors a row the loop's own steps would
    // cost as much as the arithmetic.
#pragma GCC unroll 2
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        const Vec as = Broadcast(a[s]);
        for (int v = 0; v < V; ++v) acc[v] += as * Load(row + v * Width);
    }
    for (int v = 0; v < V; ++v) Store(net + column + v * Width, acc[v]);
}

// net(c) += a(s) x w(s, c) over sending units 1..senders and every receiving
// unit; net(1..) must hold the sums so far.
inline void AccumulateNetInputs(double* net, const double* a, int senders, const Array2D<double>& w)
{
    OverColumnGroups<SumsPerSumPass>(
        w.LastColumn(), [&]<int V>(int column) { AccumulateColumns<V, false>(net, a, senders, w, column); });
}

// net(c) = the sum of a(s) x w(s, c) over sending units 1..senders, from zero,
// for every receiving unit.
inline void SumNetInputs(double* net, const double* a, int senders, const Array2D<double>& w)
{
    OverColumnGroups<SumsPerSumPass>(
        w.LastColumn(), [&]<int V>(int column) { AccumulateColumns<V, true>(net, a, senders, w, column); });
}

// AccumulateColumns for P patterns at once: each weight vector is loaded once
// and used for every pattern; each pattern's sums keep their own order.
template <int P, int V>
inline void AccumulateColumnsOfPatterns(double* const* net, const double* const* a, int senders,
                                        const Array2D<double>& w, int column)
{
    Vec acc[P][V];
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v) acc[p][v] = Load(net[p] + column + v * Width);
    const double* row = w.Row(0) + column;
    const std::size_t stride = w.RowStride();
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        Vec weights[V];
        for (int v = 0; v < V; ++v) weights[v] = Load(row + v * Width);
        for (int p = 0; p < P; ++p) {
            const Vec as = Broadcast(a[p][s]);
            for (int v = 0; v < V; ++v) acc[p][v] += as * weights[v];
        }
    }
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v) Store(net[p] + column + v * Width, acc[p][v]);
}

template <int P>
inline void AccumulateNetInputsOfPatterns(double* const* net, const double* const* a, int senders,
                                          const Array2D<double>& w)
{
    OverColumnGroups<SumsPerPatternPass>(w.LastColumn(), [&]<int V>(int column) {
        AccumulateColumnsOfPatterns<P, V>(net, a, senders, w, column);
    });
}

// net[p](c) += a[p](s) x w(s, c) for patterns p = 0..patterns-1 (at most 4).
inline void AccumulateNetInputsOfPatterns(double* const* net, const double* const* a, int patterns,
                                          int senders, const Array2D<double>& w)
{
    switch (patterns) {
    case 4:
        AccumulateNetInputsOfPatterns<4>(net, a, senders, w);
        break;
    case 3:
        AccumulateNetInputsOfPatterns<3>(net, a, senders, w);
        break;
    case 2:
        AccumulateNetInputsOfPatterns<2>(net, a, senders, w);
        break;
    case 1:
        AccumulateNetInputsOfPatterns<1>(net, a, senders, w);
        break;
    default:
        break;
    }
}

// w(s, c) += gain(c) x a(s) for the V vectors of receiving units that start at
// `column`, sending units 1..senders. With Next, the next pattern's sums
// nextNet(c) = the sum of x(s) x w(s, c), from zero, take each new weight
// while it is still in a register (same bits as changing every row first and
// summing afterwards).
//
// Every new weight reaches `probe`: an infinity or NaN among them leaves the
// probe not finite. Without Next the new weights are summed for it; with Next
// the next pattern's sums serve, since x(s) x w is an infinity or NaN whenever
// w is (0 x infinity is a NaN) and a sum that has met one stays not finite. Either sum
// can also overflow on its own with values near the top of the double range,
// so the probe only tells the caller where to look (see the callers' exact
// search).
//
// The activities come by value: the vector stores may alias anything, so an
// accessor reached through a reference would be read again for every row.
// The gains, read again for every row for the same reason, come straight
// from the first level of the cache as operands of the products.
template <int V, bool Next, typename Activities>
inline void TrainColumns(Array2D<double>& w, int senders, const Activities a, const double* gain,
                         const double* x, double* nextNet, int column, Vec& probe)
{
    Vec acc[V];
    for (int v = 0; v < V; ++v) acc[v] = Vec{};
    const double* g = gain + column;
    // The row pointer and stride are taken once for the same reason. Two rows
    // a turn, as in AccumulateColumns.
    double* row = w.Row(0) + column;
    const std::size_t stride = w.RowStride();
#pragma GCC unroll 2
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        const Vec as = Broadcast(a[s]);
        const Vec xs = Next ? Broadcast(x[s]) : Vec{};
        for (int v = 0; v < V; ++v) {
            const Vec updated = Load(row + v * Width) + Load(g + v * Width) * as;
            Store(row + v * Width, updated);
            if constexpr (Next)
                acc[v] += xs * updated;
            else
                acc[v] += updated;
        }
    }
    for (int v = 0; v < V; ++v) {
        if constexpr (Next) Store(nextNet + column + v * Width, acc[v]);
        probe += acc[v];
    }
}

// TrainColumns over every receiving unit. Returns false when some new weight
// may no longer be finite. a(s) is a[s]: a row of activities, or anything
// indexed like one (such as a field of the unit records).
template <typename Activities>
inline bool TrainWeightRows(Array2D<double>& w, int senders, const Activities& a, const double* gain)
{
    Vec probe{};
    OverColumnGroups<SumsPerTrainPass>(w.LastColumn(), [&]<int V>(int column) {
        TrainColumns<V, false>(w, senders, a, gain, nullptr, nullptr, column, probe);
    });
    return AllFinite(probe);
}

// TrainWeightRows that also sums the next pattern's net inputs from the new
// weights: nextNet(c) = the sum of x(s) x w(s, c).
template <typename Activities>
inline bool TrainWeightRowsAndSum(Array2D<double>& w, int senders, const Activities& a, const double* gain,
                                  const double* x, double* nextNet)
{
    Vec probe{};
    OverColumnGroups<SumsPerTrainPass>(w.LastColumn(), [&]<int V>(int column) {
        TrainColumns<V, true>(w, senders, a, gain, x, nextNet, column, probe);
    });
    return AllFinite(probe);
}

// Width rows in, Width columns out: lane t of column l is lane l of row t.
// Each stage swaps one bit of the row number with the same bit of the lane:
// of rows i and i + h, the first takes the lanes with that bit clear from
// both, the second those with it set.
template <std::size_t... L>
constexpr Lanes LowHalfMask(int h, std::index_sequence<L...>)
{
    return Lanes{((static_cast<int>(L) & h) != 0 ? Width + static_cast<int>(L) - h : static_cast<int>(L))...};
}

template <std::size_t... L>
constexpr Lanes HighHalfMask(int h, std::index_sequence<L...>)
{
    return Lanes{((static_cast<int>(L) & h) != 0 ? Width + static_cast<int>(L) : static_cast<int>(L) + h)...};
}

template <int H>
inline void TransposeStage(Vec (&r)[Width])
{
    if constexpr (H < Width) {
        constexpr Lanes low = LowHalfMask(H, std::make_index_sequence<Width>{});
        constexpr Lanes high = HighHalfMask(H, std::make_index_sequence<Width>{});
        for (int i = 0; i < Width; ++i)
            if ((i & H) == 0) {
                const Vec a = __builtin_shuffle(r[i], r[i + H], low);
                const Vec b = __builtin_shuffle(r[i], r[i + H], high);
                r[i] = a;
                r[i + H] = b;
            }
        TransposeStage<H * 2>(r);
    }
}

inline void Transpose(Vec (&r)[Width]) { TransposeStage<1>(r); }

// sum(j) = sum over c of w(j, c) x e(c), columns in increasing order, for the
// rows j = first..first+rows-1 (at most Width of them), computed for all
// those rows at once: products are formed a vector at a time, turned so that
// each row's products lie in one lane, and added column after column.
inline Vec RowSums(const Array2D<double>& w, int first, int rows, const double* e)
{
    const int vectors = VectorsFor(w.LastColumn());
    Vec sum{};
    for (int b = 0; b < vectors; ++b) {
        const Vec eb = Load(e + 1 + b * Width);
        Vec products[Width];
        for (int t = 0; t < Width; ++t)
            products[t] = t < rows ? Load(w.Row(first + t) + 1 + b * Width) * eb : Vec{};
        Transpose(products);
        for (int l = 0; l < Width; ++l) sum += products[l];
    }
    return sum;
}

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
