#pragma once
// The loops over whole rows of a weight array that the row paths are built
// from, compiled with their kernel set (see KernelSet.h). They have internal
// linkage, as they had inside one file: the compiler then inlines them where
// they run rather than sharing one copy between the files that use them.
//
// They are written with the compiler's vector extension in blocks of Width
// receiving units. Every lane is its own receiving unit: a sum over sending
// units runs down the rows in increasing order exactly as the rules run it,
// and no sum is ever split across lanes. The results are therefore the same
// bits whatever the width.

#include "NetworkState.h"
#include "Vectors.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tolvane::kernels {
inline namespace TOLVANE_KERNEL_LEVEL {
namespace {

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
// Several patterns at once (MeasuredTogether of them) times this many vectors
// of sums: eight patterns of three vectors with AVX-512, six of two with AVX2,
// four of two with SSE2 (the best measured).
inline constexpr int SumsPerPatternPass = Width == 8 ? 3 : 2;
// Learning: with AVX-512 the gains of a pass are taken into registers before
// it runs down the rows, so a row waits on nothing but its own weights, and
// so are those of a whole pass with AVX2 (a narrower one, at the end of a
// layer, runs faster reading them from memory). A pass covers eight vectors
// with AVX-512 and four with AVX2 (the fastest measured). With SSE2 the gains
// are read from memory as operands of the products, so only the sums take
// registers, and the fewer passes a layer needs, the fewer broadcasts and
// loop steps it costs.
inline constexpr int SumsPerTrainPass = Width == 8 ? 8 : Width == 4 ? 4 : VectorRegisters / 2;
template <int V>
inline constexpr bool GainsInRegisters = Width == 8 || (Width == 4 && V == SumsPerTrainPass);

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
template <int P, int V, bool Fresh>
inline void AccumulateColumnsOfPatterns(double* const* net, const double* const* a, int senders,
                                        const Array2D<double>& w, int column)
{
    Vec acc[P][V];
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v) acc[p][v] = Fresh ? Vec{} : Load(net[p] + column + v * Width);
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

template <int P, bool Fresh>
inline void AccumulateNetInputsOfPatterns(double* const* net, const double* const* a, int senders,
                                          const Array2D<double>& w)
{
    OverColumnGroups<SumsPerPatternPass>(w.LastColumn(), [&]<int V>(int column) {
        AccumulateColumnsOfPatterns<P, V, Fresh>(net, a, senders, w, column);
    });
}

template <int Most, bool Fresh>
inline void AccumulateNetInputsOfPatterns(double* const* net, const double* const* a, int patterns,
                                          int senders, const Array2D<double>& w)
{
    if constexpr (Most > 0) {
        if (patterns == Most)
            AccumulateNetInputsOfPatterns<Most, Fresh>(net, a, senders, w);
        else
            AccumulateNetInputsOfPatterns<Most - 1, Fresh>(net, a, patterns, senders, w);
    }
}

// net[p](c) += a[p](s) x w(s, c) for patterns p = 0..patterns-1 (at most 8).
inline void AccumulateNetInputsOfPatterns(double* const* net, const double* const* a, int patterns,
                                          int senders, const Array2D<double>& w)
{
    AccumulateNetInputsOfPatterns<8, false>(net, a, patterns, senders, w);
}

// net[p](c) = the sum of a[p](s) x w(s, c), from zero, for patterns
// p = 0..patterns-1 (at most 8).
inline void SumNetInputsOfPatterns(double* const* net, const double* const* a, int patterns, int senders,
                                   const Array2D<double>& w)
{
    AccumulateNetInputsOfPatterns<8, true>(net, a, patterns, senders, w);
}

// What a pass over weight rows sums besides changing the weights.
enum class Summing {
    Probe,   // the new weights, for the probe
    Next,    // the next pattern's net inputs
    None,    // nothing: the caller learns of a weight out of range another way
};

// w(s, c) += gain(c) x a(s) for the V vectors of receiving units that start at
// `column`, sending units 1..senders. With Summing::Next, the next pattern's
// sums nextNet(c) = the sum of x(s) x w(s, c), from zero, take each new weight
// while it is still in a register (same bits as changing every row first and
// summing afterwards).
//
// Every new weight reaches `probe` unless nothing is summed: an infinity or
// NaN among them leaves the probe not finite. With Summing::Probe the new
// weights are summed for it; with Summing::Next the next pattern's sums
// serve, since x(s) x w is an infinity or NaN whenever w is (0 x infinity is a
// NaN) and a sum that has met one stays not finite. Either sum can also
// overflow on its own with values near the top of the double range, so the
// probe only tells the caller where to look (see the callers' exact search).
//
// The activities come by value: the vector stores may alias anything, so an
// accessor reached through a reference would be read again for every row.
// The gains would be read again for every row for the same reason: they are
// taken into registers first, or come straight from the first level of the
// cache as operands of the products (see GainsInRegisters).
template <int V, Summing Sums, typename Activities>
inline void TrainColumns(Array2D<double>& w, int senders, const Activities a, const double* gain,
                         const double* x, double* nextNet, int column, Vec& probe)
{
    Vec acc[V];
    for (int v = 0; v < V; ++v) acc[v] = Vec{};
    const double* g = gain + column;
    Vec gains[V];
    if constexpr (GainsInRegisters<V>)
        for (int v = 0; v < V; ++v) gains[v] = Load(g + v * Width);
    // The row pointer and stride are taken once for the same reason. Two rows
    // a turn, as in AccumulateColumns.
    double* row = w.Row(0) + column;
    const std::size_t stride = w.RowStride();
#pragma GCC unroll 2
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        const Vec as = Broadcast(a[s]);
        const Vec xs = Sums == Summing::Next ? Broadcast(x[s]) : Vec{};
        for (int v = 0; v < V; ++v) {
            const Vec gv = GainsInRegisters<V> ? gains[v] : Load(g + v * Width);
            const Vec updated = Load(row + v * Width) + gv * as;
            Store(row + v * Width, updated);
            if constexpr (Sums == Summing::Next)
                acc[v] += xs * updated;
            else if constexpr (Sums == Summing::Probe)
                acc[v] += updated;
        }
    }
    for (int v = 0; v < V; ++v) {
        if constexpr (Sums == Summing::Next) Store(nextNet + column + v * Width, acc[v]);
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
        TrainColumns<V, Summing::Probe>(w, senders, a, gain, nullptr, nullptr, column, probe);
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
        TrainColumns<V, Summing::Next>(w, senders, a, gain, x, nextNet, column, probe);
    });
    return AllFinite(probe);
}

// TrainWeightRows for a caller that learns whether the new weights are finite
// from another sum of the same values.
template <typename Activities>
inline void StepWeightRows(Array2D<double>& w, int senders, const Activities& a, const double* gain)
{
    Vec unused{};
    OverColumnGroups<SumsPerTrainPass>(w.LastColumn(), [&]<int V>(int column) {
        TrainColumns<V, Summing::None>(w, senders, a, gain, nullptr, nullptr, column, unused);
    });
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

// Each hidden unit's back-propagated sum over the hidden-to-output weights w,
// output units in increasing order: sums(j) = the sum of w(j, k) x e(k).
// Returns false when a sum may not be finite.
inline bool BackpropagatedSums(const Array2D<double>& w, int numHidden, int numOutputs, const double* e,
                               double* sums)
{
    Vec probe{};
    for (int first = 1; first <= numHidden; first += Width) {
        const int rows = std::min(Width, numHidden - first + 1);
        // Turning vectors of products pays off only with enough rows and columns.
        if (rows < Width / 2 || numOutputs < Width / 2) {
            for (int j = first; j < first + rows; ++j) {
                const double* row = w.Row(j);
                double sum = 0;
                for (int k = 1; k <= numOutputs; ++k) sum += row[k] * e[k];
                sums[j] = sum;
            }
        } else {
            Store(sums + first, RowSums(w, first, rows, e));
        }
        probe += Load(sums + first);
    }
    return AllFinite(probe);
}

}   // namespace
}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane::kernels
