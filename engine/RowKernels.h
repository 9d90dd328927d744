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

#include <cstdint>
#include <cstring>

namespace tolvane::kernels {

using Vec = double __attribute__((vector_size(VectorWidth * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(VectorWidth * sizeof(double))));
using Lanes = std::int64_t __attribute__((vector_size(VectorWidth * sizeof(double))));

inline Vec Load(const double* p)
{
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(double* p, Vec v) { std::memcpy(p, &v, sizeof v); }

inline Vec Broadcast(double a) { return Vec{} + a; }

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
    for (int lane = 0; lane < VectorWidth; ++lane)
        any |= b[lane];
    return any != 0;
}

inline void ZeroBlocks(double* first, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        Store(first + b * VectorWidth, Vec{});
}

// net(c) += a(s) x w(s, c) for s = 1..senders, for the V blocks of receiving
// units that start at column `column`. The sums stay in registers while the
// loop runs down the rows.
template <int V>
inline void AccumulateColumns(double* net, const double* a, int senders, const Array2D<double>& w, int column)
{
    Vec acc[V];
    for (int v = 0; v < V; ++v)
        acc[v] = Load(net + column + v * VectorWidth);
    for (int s = 1; s <= senders; ++s) {
        const Vec as = Broadcast(a[s]);
        const double* row = w.Row(s) + column;
        for (int v = 0; v < V; ++v)
            acc[v] += as * Load(row + v * VectorWidth);
    }
    for (int v = 0; v < V; ++v)
        Store(net + column + v * VectorWidth, acc[v]);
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
    case 3: AccumulateColumns<3>(net, a, senders, w, column); break;
    case 2: AccumulateColumns<2>(net, a, senders, w, column); break;
    case 1: AccumulateColumns<1>(net, a, senders, w, column); break;
    default: break;
    }
}

// w(s, c) += gain(c) x a(s) for every sending unit s and receiving unit c.
// Returns false when a weight is no longer finite.
inline bool TrainWeightRows(Array2D<double>& w, int senders, const double* a, const double* gain)
{
    const int blocks = BlocksFor(w.LastColumn());
    Bits notFinite{};
    for (int s = 1; s <= senders; ++s) {
        const Vec as = Broadcast(a[s]);
        double* row = w.Row(s) + 1;
        for (int b = 0; b < blocks; ++b) {
            const Vec updated = Load(row + b * VectorWidth) + Load(gain + 1 + b * VectorWidth) * as;
            Store(row + b * VectorWidth, updated);
            notFinite |= NotFiniteLanes(updated);
        }
    }
    return !AnyLane(notFinite);
}

// TrainWeightRows fused with the first half of the next forward pass: as each
// row is changed, the next pattern's sums nextNet(c) += x(s) x w(s, c) take
// the new weight while it is still in a register. Same bits as changing every
// row first and summing afterwards.
template <int V>
inline void TrainAndAccumulateColumns(Array2D<double>& w, int senders, const double* a, const double* gain,
                                      const double* x, double* nextNet, int column, Bits& notFinite)
{
    Vec g[V], acc[V];
    for (int v = 0; v < V; ++v) {
        g[v] = Load(gain + column + v * VectorWidth);
        acc[v] = Load(nextNet + column + v * VectorWidth);
    }
    for (int s = 1; s <= senders; ++s) {
        const Vec as = Broadcast(a[s]);
        const Vec xs = Broadcast(x[s]);
        double* row = w.Row(s) + column;
        for (int v = 0; v < V; ++v) {
            const Vec updated = Load(row + v * VectorWidth) + g[v] * as;
            Store(row + v * VectorWidth, updated);
            notFinite |= NotFiniteLanes(updated);
            acc[v] += xs * updated;
        }
    }
    for (int v = 0; v < V; ++v)
        Store(nextNet + column + v * VectorWidth, acc[v]);
}

inline bool TrainWeightRowsAndAccumulate(Array2D<double>& w, int senders, const double* a, const double* gain,
                                         const double* x, double* nextNet)
{
    Bits notFinite{};
    int blocks = BlocksFor(w.LastColumn());
    int column = 1;
    for (; blocks >= 4; blocks -= 4, column += 4 * VectorWidth)
        TrainAndAccumulateColumns<4>(w, senders, a, gain, x, nextNet, column, notFinite);
    switch (blocks) {
    case 3: TrainAndAccumulateColumns<3>(w, senders, a, gain, x, nextNet, column, notFinite); break;
    case 2: TrainAndAccumulateColumns<2>(w, senders, a, gain, x, nextNet, column, notFinite); break;
    case 1: TrainAndAccumulateColumns<1>(w, senders, a, gain, x, nextNet, column, notFinite); break;
    default: break;
    }
    return !AnyLane(notFinite);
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
        for (int l = 0; l < VectorWidth; ++l)
            sum += products[l];
    }
    return sum;
}

} // namespace tolvane::kernels
