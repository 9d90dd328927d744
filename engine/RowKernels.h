#pragma once
// The engine's inner loops over whole rows of a weight array, written with the
// compiler's vector extension in blocks of VectorWidth receiving units.
//
// Every lane is its own receiving unit: a sum over sending units runs down the
// rows in increasing order exactly as the scalar rules run it, and no sum is
// ever split across lanes. The results are therefore the same bits whatever
// vector width the compiler maps a block onto (one 512-bit register, two
// 256-bit ones, four 128-bit ones).

#include "Array2D.h"

#include <bit>
#include <cmath>
#include <cstdint>

#ifdef __AVX512F__
#include <immintrin.h>
#endif

namespace tolvane::kernels {

using Vec = double __attribute__((vector_size(VectorWidth * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(VectorWidth * sizeof(double))));
using Lanes = std::int64_t __attribute__((vector_size(VectorWidth * sizeof(double))));

// Every row the kernels touch starts its blocks on a 64-byte boundary, so
// blocks are moved with aligned loads and stores.
using AlignedBlock = double __attribute__((vector_size(VectorWidth * sizeof(double)), may_alias));

inline Vec Load(const double* p) { return *reinterpret_cast<const AlignedBlock*>(p); }

inline void Store(double* p, Vec v) { *reinterpret_cast<AlignedBlock*>(p) = v; }

// a in every lane (not formed as a + 0, which would turn -0 into +0).
inline Vec Broadcast(double a)
{
    static_assert(VectorWidth == 8);
    return Vec{a, a, a, a, a, a, a, a};
}

// Lane `lane` of v in every lane.
inline Vec BroadcastLane(Vec v, int lane) { return __builtin_shuffle(v, Lanes{} + lane); }

// table[index] in every lane.
inline Vec Gather(const double* table, Lanes index)
{
    Vec v;
    for (int lane = 0; lane < VectorWidth; ++lane) v[lane] = table[index[lane]];
    return v;
}

// Lanes holding an infinity or a NaN have all bits set.
inline Bits NotFiniteLanes(Vec v)
{
    constexpr std::uint64_t exponent = 0x7ff0000000000000ull;
    const Bits bits = (Bits)v;   // the vector extension's cast keeps the bits
    return (Bits)((bits & exponent) == exponent);
}

inline bool AnyLane(Bits b)
{
    std::uint64_t any = 0;
    for (int lane = 0; lane < VectorWidth; ++lane) any |= b[lane];
    return any != 0;
}

// True when every lane holds a finite value.
inline bool AllFinite(Vec v)
{
#ifdef __AVX512DQ__
    return _mm512_fpclass_pd_mask((__m512d)v, 0x99) == 0;   // no NaN and no infinity of either sign
#else
    return !AnyLane(NotFiniteLanes(v));
#endif
}

// True when low <= v <= high in every lane (false for a NaN).
inline bool AllWithin(Vec v, double low, double high)
{
#ifdef __AVX512F__
    const __m512d x = (__m512d)v;
    return (_mm512_cmp_pd_mask(x, _mm512_set1_pd(low), _CMP_GE_OQ)
            & _mm512_cmp_pd_mask(x, _mm512_set1_pd(high), _CMP_LE_OQ))
        == 0xff;
#else
    const Lanes within = (v >= low) & (v <= high);
    std::int64_t all = -1;
    for (int lane = 0; lane < VectorWidth; ++lane) all &= within[lane];
    return all != 0;
#endif
}

inline void ZeroBlocks(double* first, int blocks)
{
    for (int b = 0; b < blocks; ++b) Store(first + b * VectorWidth, Vec{});
}

// net(c) += a(s) x w(s, c) for s = 1..senders, for the V blocks of receiving
// units that start at column `column`. The sums stay in registers while the
// loop runs down the rows.
template <int V>
inline void AccumulateColumns(double* net, const double* a, int senders, const Array2D<double>& w, int column)
{
    Vec acc[V];
    for (int v = 0; v < V; ++v) acc[v] = Load(net + column + v * VectorWidth);
    const double* row = w.Row(0) + column;
    for (int s = 1; s <= senders; ++s) {
        row += w.RowStride();
        const Vec as = Broadcast(a[s]);
        for (int v = 0; v < V; ++v) acc[v] += as * Load(row + v * VectorWidth);
    }
    for (int v = 0; v < V; ++v) Store(net + column + v * VectorWidth, acc[v]);
}

// net(c) += a(s) x w(s, c) over sending units 1..senders and every block of
// receiving units; net(1..) must hold the sums so far (zero for a fresh sum).
inline void AccumulateNetInputs(double* net, const double* a, int senders, const Array2D<double>& w)
{
    int blocks = BlocksFor(w.LastColumn());
    int column = 1;
    for (; blocks >= 4; blocks -= 4, column += 4 * VectorWidth)
        AccumulateColumns<4>(net, a, senders, w, column);
    switch (blocks) {
    case 3:
        AccumulateColumns<3>(net, a, senders, w, column);
        break;
    case 2:
        AccumulateColumns<2>(net, a, senders, w, column);
        break;
    case 1:
        AccumulateColumns<1>(net, a, senders, w, column);
        break;
    default:
        break;
    }
}

// AccumulateColumns for P patterns at once: each weight block is loaded once
// and used for every pattern; each pattern's sums keep their own order.
template <int P, int V>
inline void AccumulateColumnsOfPatterns(double* const* net, const double* const* a, int senders,
                                        const Array2D<double>& w, int column)
{
    Vec acc[P][V];
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v) acc[p][v] = Load(net[p] + column + v * VectorWidth);
    const double* row = w.Row(0) + column;
    for (int s = 1; s <= senders; ++s) {
        row += w.RowStride();
        Vec weights[V];
        for (int v = 0; v < V; ++v) weights[v] = Load(row + v * VectorWidth);
        for (int p = 0; p < P; ++p) {
            const Vec as = Broadcast(a[p][s]);
            for (int v = 0; v < V; ++v) acc[p][v] += as * weights[v];
        }
    }
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v) Store(net[p] + column + v * VectorWidth, acc[p][v]);
}

template <int P>
inline void AccumulateNetInputsOfPatterns(double* const* net, const double* const* a, int senders,
                                          const Array2D<double>& w)
{
    int blocks = BlocksFor(w.LastColumn());
    int column = 1;
    for (; blocks >= 4; blocks -= 4, column += 4 * VectorWidth)
        AccumulateColumnsOfPatterns<P, 4>(net, a, senders, w, column);
    switch (blocks) {
    case 3:
        AccumulateColumnsOfPatterns<P, 3>(net, a, senders, w, column);
        break;
    case 2:
        AccumulateColumnsOfPatterns<P, 2>(net, a, senders, w, column);
        break;
    case 1:
        AccumulateColumnsOfPatterns<P, 1>(net, a, senders, w, column);
        break;
    default:
        break;
    }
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

// w(s, c) += gain(c) x a(s) for the V blocks of receiving units that start at
// `column`, sending units 1..senders; the gains stay in registers. With x
// given, the next pattern's sums nextNet(c) += x(s) x w(s, c) also take each
// new weight while it is still in a register (same bits as changing every row
// first and summing afterwards).
//
// Every new weight is also added into `probe`: an infinity or NaN among them
// leaves the probe not finite. The probe can also overflow on its own with
// weights near the top of the double range, so it only tells the caller
// where to look (see the callers' exact search).
template <int V, typename Activities>
inline void TrainColumns(Array2D<double>& w, int senders, const Activities& a, const double* gain,
                         const double* x, double* nextNet, int column, Vec& probe)
{
    Vec g[V], acc[V], sum[V];
    for (int v = 0; v < V; ++v) {
        g[v] = Load(gain + column + v * VectorWidth);
        acc[v] = x != nullptr ? Load(nextNet + column + v * VectorWidth) : Vec{};
        sum[v] = Vec{};
    }
    // The row pointer and stride are taken once: the stores below could
    // otherwise alias the array's own fields and force them to be reloaded.
    double* row = w.Row(0) + column;
    const std::size_t stride = w.RowStride();
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        const Vec as = Broadcast(a[s]);
        if (x != nullptr) {
            const Vec xs = Broadcast(x[s]);
            for (int v = 0; v < V; ++v) {
                const Vec updated = Load(row + v * VectorWidth) + g[v] * as;
                Store(row + v * VectorWidth, updated);
                sum[v] += updated;
                acc[v] += xs * updated;
            }
        } else {
            for (int v = 0; v < V; ++v) {
                const Vec updated = Load(row + v * VectorWidth) + g[v] * as;
                Store(row + v * VectorWidth, updated);
                sum[v] += updated;
            }
        }
    }
    for (int v = 0; v < V; ++v) {
        if (x != nullptr) Store(nextNet + column + v * VectorWidth, acc[v]);
        probe += sum[v];
    }
}

// TrainColumns over every block of receiving units. Returns false when some
// new weight may no longer be finite. a(s) is a[s]: a row of activities, or
// anything indexed like one (such as a field of the unit records).
template <typename Activities>
inline bool TrainWeightRows(Array2D<double>& w, int senders, const Activities& a, const double* gain,
                            const double* x = nullptr, double* nextNet = nullptr)
{
    Vec probe{};
    int blocks = BlocksFor(w.LastColumn());
    int column = 1;
    for (; blocks >= 4; blocks -= 4, column += 4 * VectorWidth)
        TrainColumns<4>(w, senders, a, gain, x, nextNet, column, probe);
    switch (blocks) {
    case 3:
        TrainColumns<3>(w, senders, a, gain, x, nextNet, column, probe);
        break;
    case 2:
        TrainColumns<2>(w, senders, a, gain, x, nextNet, column, probe);
        break;
    case 1:
        TrainColumns<1>(w, senders, a, gain, x, nextNet, column, probe);
        break;
    default:
        break;
    }
    return !AnyLane(NotFiniteLanes(probe));
}

// Eight rows in, eight columns out: lane t of column l is lane l of row t.
inline void Transpose(Vec (&r)[VectorWidth])
{
    const Lanes evens{0, 8, 2, 10, 4, 12, 6, 14}, odds{1, 9, 3, 11, 5, 13, 7, 15};
    const Lanes lowPairs{0, 1, 8, 9, 4, 5, 12, 13}, highPairs{2, 3, 10, 11, 6, 7, 14, 15};
    const Lanes lowHalves{0, 1, 2, 3, 8, 9, 10, 11}, highHalves{4, 5, 6, 7, 12, 13, 14, 15};
    Vec t[VectorWidth], u[VectorWidth];
    for (int p = 0; p < VectorWidth; p += 2) {
        t[p] = __builtin_shuffle(r[p], r[p + 1], evens);
        t[p + 1] = __builtin_shuffle(r[p], r[p + 1], odds);
    }
    for (int q = 0; q < VectorWidth; q += 4) {
        u[q] = __builtin_shuffle(t[q], t[q + 2], lowPairs);
        u[q + 1] = __builtin_shuffle(t[q + 1], t[q + 3], lowPairs);
        u[q + 2] = __builtin_shuffle(t[q], t[q + 2], highPairs);
        u[q + 3] = __builtin_shuffle(t[q + 1], t[q + 3], highPairs);
    }
    for (int l = 0; l < 4; ++l) {
        r[l] = __builtin_shuffle(u[l], u[l + 4], lowHalves);
        r[l + 4] = __builtin_shuffle(u[l], u[l + 4], highHalves);
    }
}

// sum(j) = sum over c of w(j, c) x e(c), columns in increasing order, for the
// rows j = first..first+rows-1 (at most VectorWidth of them), computed for
// all those rows at once: products are formed block by block, turned so that
// each row's products lie in one lane, and added column after column.
inline Vec RowSums(const Array2D<double>& w, int first, int rows, const double* e)
{
    const int blocks = BlocksFor(w.LastColumn());
    Vec sum{};
    for (int b = 0; b < blocks; ++b) {
        const Vec eb = Load(e + 1 + b * VectorWidth);
        Vec products[VectorWidth];
        for (int t = 0; t < VectorWidth; ++t)
            products[t] = t < rows ? Load(w.Row(first + t) + 1 + b * VectorWidth) * eb : Vec{};
        Transpose(products);
        for (int l = 0; l < VectorWidth; ++l) sum += products[l];
    }
    return sum;
}

// e^x to within one unit in the last place, for one value and for a block.
// The engine uses its own exponential rather than the C library's so that
// activities are the same bits on every machine and whether a unit is computed
// alone or in a block (the C library picks its code by processor and has no
// block form). Both forms perform the same operations in the same order.
//
// x = (64 m + j) ln2/64 + r with |r| <= ln2/128 (ln2/64 split in two so that
// its high part times the whole number is exact); e^x = 2^m 2^(j/64) e^r, with
// 2^(j/64) from a table of correctly rounded values and e^r - 1 from its Taylor
// polynomial of degree 5.
//
// The activation of every unit waits for an exponential, so its chain of
// dependent operations is kept short: over the range where results are well
// inside the normal numbers the scale 2^m goes into the table value (exactly)
// while the polynomial is evaluated, and no special case is tested on the way.
// Outside that range results are rounded once into the subnormal range by
// scaling in two steps, and a block with a lane there is done lane by lane.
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
inline constexpr double Shifter = 0x1.8p52;   // adding it rounds to a whole number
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

inline Vec PowerOfTwo(Lanes m) { return (Vec)((m + 1023) << 52); }

// Table[j] in every lane. With AVX-512 the table lives in eight registers and
// is read by permutes: a gather instruction costs several times as much.
inline Vec TableEntries(Lanes j)
{
#ifdef __AVX512F__
    const auto part = [&](int quarter) {
        return _mm512_permutex2var_pd(_mm512_loadu_pd(Table + 16 * quarter), (__m512i)j,
                                      _mm512_loadu_pd(Table + 16 * quarter + 8));
    };
    const __mmask8 odd = _mm512_test_epi64_mask((__m512i)j, _mm512_set1_epi64(16));
    const __mmask8 high = _mm512_test_epi64_mask((__m512i)j, _mm512_set1_epi64(32));
    const __m512d low = _mm512_mask_blend_pd(odd, part(0), part(1));
    const __m512d upper = _mm512_mask_blend_pd(odd, part(2), part(3));
    return (Vec)_mm512_mask_blend_pd(high, low, upper);
#else
    return Gather(Table, j);
#endif
}

// The whole number nearest to v, ties to even (|v| < 2^51), in one
// instruction where the processor has it.
inline double NearestWhole(double v) { return std::nearbyint(v); }

inline Vec NearestWhole(Vec v)
{
#ifdef __AVX512F__
    // The zero-masking form: the plain one trips a false "uninitialized" warning.
    return (Vec)_mm512_maskz_roundscale_pd(0xff, (__m512d)v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
#else
    return (v + Shifter) - Shifter;
#endif
}

// e^x outside [FastLow, FastHigh]: NaN, overflow, underflow and results near
// the ends of the double range.
inline double ExpOutsideFastRange(double x)
{
    if (x != x) return x;
    if (x > Highest) return __builtin_inf();
    if (x < Lowest) return 0.0;
    const double k = NearestWhole(x * InvLn2Over64);
    const auto n = static_cast<std::int64_t>(k);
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
    const double k = NearestWhole(x * InvLn2Over64);
    const auto n = static_cast<std::int64_t>(k);
    const double scaled = Table[n & 63] * PowerOfTwo(n >> 6);   // exact: a normal number
    const double p = Polynomial(Remainder(x, k));
    return scaled + scaled * p;
}

inline Vec Exp(Vec x)
{
    using namespace exp_detail;
    if (!AllWithin(x, FastLow, FastHigh)) [[unlikely]] {
        Vec result{};
        for (int lane = 0; lane < VectorWidth; ++lane) result[lane] = Exp(x[lane]);
        return result;
    }
    const Vec k = NearestWhole(x * InvLn2Over64);
    const Lanes n = __builtin_convertvector(k, Lanes);
    const Vec scaled = TableEntries(n & 63) * PowerOfTwo(n >> 6);
    const Vec p = Polynomial(Remainder(x, k));
    return scaled + scaled * p;
}

}   // namespace tolvane::kernels
