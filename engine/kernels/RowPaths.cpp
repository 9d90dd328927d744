// The engine's fast paths over whole weight rows, compiled once per processor
// level (see KernelSet.h): the loops over weight rows, the forward pass a
// vector of receiving units at a time, the learning step by rows with the sums
// it makes ahead for the next pattern, and the measurement of several
// patterns at once. Each gives exactly the bits of the rules' own loops.

#include "FaultLocation.h"
#include "KernelSet.h"
#include "OneBlockNetworks.h"
#include "UnitBlocks.h"
#include "UnitRules.h"
#include "WorkingRows.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tolvane::kernels {
inline namespace TOLVANE_KERNEL_LEVEL {
namespace {

// ---------------------------------------------------------------- loops over weight rows
//
// The inner loops over whole rows of a weight array, written with the
// compiler's vector extension in blocks of Width receiving units. Every lane
// is its own receiving unit: a sum over sending units runs down the rows in
// increasing order exactly as the rules run it, and no sum is ever split
// across lanes. The results are therefore the same bits whatever the width.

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

}   // namespace
}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane::kernels

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {
namespace {

using kernels::Vec;
using kernels::Width;

// ---------------------------------------------------------------- forward pass

// The copies between unit records and working rows in this file that run for
// every unit at every presentation and learning step are unrolled, so that the
// loop's own steps do not cost as much as the copies.

double* GatherThresholds(Array2D<double>& row, const Layer& units, int count)
{
    double* threshold = WorkRow(row, count);
    for (int n = 1; n <= count; ++n) threshold[n] = units[n].Threshold;
    return threshold;
}

// The activities of units 1..count of one kind a vector at a time, with
// theta(first) giving the thresholds of units first.. as a vector. Returns
// false when a value may have stopped being finite.
template <typename Thresholds>
bool ActivateBlocks(UnitKind kind, int count, const double* net, Thresholds theta, double* activity)
{
    Vec probe{};
    for (int first = 1; first <= count; first += Width) {
        const Vec sum = kernels::Load(net + first);
        kernels::Store(activity + first, rules::Activity(kind, sum, theta(first), probe));
    }
    return kernels::AllFinite(probe);
}

bool ActivateBlocks(UnitKind kind, int count, const double* net, const double* threshold, double* activity)
{
    return ActivateBlocks(
        kind, count, net, [threshold](int first) { return kernels::Load(threshold + first); }, activity);
}

// Sets NetInput and Activity of units 1..count of one kind from the sums in
// net; activities also go to `activity`. Returns false when a value may have
// stopped being finite.
bool ActivateLayer(Layer& units, int count, UnitKind kind, const double* net, double* activity)
{
    // A few units are quicker one at a time: the vector form only pays off
    // when it has lanes to fill.
    if (count < Width / 2) {
        double probe = 0;
        for (int n = 1; n <= count; ++n) {
            UnitRecord& unit = units[n];
            unit.NetInput = net[n];
            unit.Activity = rules::Activity(kind, net[n], unit.Threshold, probe);
            activity[n] = unit.Activity;
        }
        return !NotFinite(probe);
    }
    // Straight from the records: each threshold is read once.
    const auto threshold = [&units, count](int first) {
        return blocks::UnitField(units, first, std::min(Width, count - first + 1), &UnitRecord::Threshold);
    };
    if (!ActivateBlocks(kind, count, net, threshold, activity)) return false;
#pragma GCC unroll 4
    for (int n = 1; n <= count; ++n) {
        units[n].NetInput = net[n];
        units[n].Activity = activity[n];
    }
    return true;
}

// Steps after the hidden net inputs of pattern p have been summed into hnet:
// the hidden activities, the output net inputs (hidden contributions, then the
// direct ones), the output activities and their errors.
bool FinishPresentation(NetworkState& state, int p, LayerKinds kinds, const double* hnet)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    EngineWorkspace& work = state.Workspace;

    double* hiddenActivity = WorkRow(work.HiddenActivity, numHidden);
    if (!ActivateLayer(state.HiddenUnits, numHidden, kinds.Hidden, hnet, hiddenActivity)) return false;

    double* onet = WorkRow(work.OutputNet, numOutputs);
    kernels::SumNetInputs(onet, hiddenActivity, numHidden, state.HiddenOutputWeights);
    if (state.DirectConnections)
        kernels::AccumulateNetInputs(onet, state.InputPatterns.Row(p), numInputs, state.InputOutputWeights);

    double* outputActivity = WorkRow(work.OutputActivity, numOutputs);
    if (!ActivateLayer(state.OutputUnits, numOutputs, kinds.Output, onet, outputActivity)) return false;
    const double* desired = state.DesiredOutputs.Row(p);
    for (int k = 1; k <= numOutputs; ++k) {
        UnitRecord& unit = state.OutputUnits[k];
        unit.Target = desired[k];
        unit.ErrorTerm = rules::OutputError(unit.Target, unit.Activity);
    }
    return true;
}

// The input units take pattern p's values and the output net inputs restart.
void SetInputActivities(NetworkState& state, int p)
{
    const double* input = state.InputPatterns.Row(p);
#pragma GCC unroll 4
    for (int i = 1; i <= state.NumInputs; ++i) state.InputUnits[i].Activity = input[i];
    for (int k = 1; k <= state.NumOutputs; ++k) state.OutputUnits[k].NetInput = 0;
}

// Net inputs are summed sending unit by sending unit across whole vectors of
// receiving units, so each sum keeps the rules' order.
bool PresentByRows(NetworkState& state, int p, LayerKinds kinds)
{
    SetInputActivities(state, p);
    double* hnet = WorkRow(state.Workspace.HiddenNet, state.NumHidden);
    kernels::SumNetInputs(hnet, state.InputPatterns.Row(p), state.NumInputs, state.InputHiddenWeights);
    return FinishPresentation(state, p, kinds, hnet);
}

// ---------------------------------------------------------------- learning by rows

// The gains of the output units into gain(k) and their errors (a Value unit's
// delta, which also becomes its ErrorTerm) into error(k), a vector at a time.
// Nothing changes when an error or a gain is not finite; the fault names the
// first unit that has one.
MaybeFault OutputGainsByBlocks(NetworkState& state, UnitKind kind, double* gain, double* error)
{
    Layer& units = state.OutputUnits;
    const int count = state.NumOutputs;
    Vec probe{};
    for (int first = 1; first <= count; first += Width) {
        const int n = std::min(Width, count - first + 1);
        Vec e = blocks::UnitField(units, first, n, &UnitRecord::ErrorTerm);
        const rules::Gain<Vec> step =
            rules::OutputGain(kind, blocks::BlockFields{units, first, n}, state.LearningRate, e);
        probe += e + step.Step;
        kernels::Store(gain + first, step.Step);
        kernels::Store(error + first, e);
    }
    if (!kernels::AllFinite(probe))
        if (auto fault = FirstOutputGainFault(state)) return fault;
    if (kind == UnitKind::Value)
        for (int k = 1; k <= count; ++k) units[k].ErrorTerm = error[k];
    return {};
}

// Each hidden unit's back-propagated sum over the changed hidden-to-output
// weights, output units in increasing order, into its ErrorTerm and sums(j).
// Returns false when a sum may not be finite.
bool BackpropagateByRows(NetworkState& state, const double* outputError, double* sums)
{
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    Vec probe{};
    for (int first = 1; first <= numHidden; first += Width) {
        const int rows = std::min(Width, numHidden - first + 1);
        // Turning vectors of products pays off only with enough rows and columns.
        if (rows < Width / 2 || numOutputs < Width / 2) {
            for (int j = first; j < first + rows; ++j) {
                const double* w = state.HiddenOutputWeights.Row(j);
                double sum = 0;
                for (int k = 1; k <= numOutputs; ++k) sum += w[k] * outputError[k];
                sums[j] = sum;
            }
        } else {
            kernels::Store(sums + first,
                           kernels::RowSums(state.HiddenOutputWeights, first, rows, outputError));
        }
        probe += kernels::Load(sums + first);
    }
#pragma GCC unroll 4
    for (int j = 1; j <= numHidden; ++j) state.HiddenUnits[j].ErrorTerm = sums[j];
    return kernels::AllFinite(probe);
}

// The gains of the hidden units from their back-propagated sums into gain(j),
// a vector at a time. Nothing changes when a gain is not finite; the fault
// names the first unit that has one.
MaybeFault HiddenGainsByBlocks(const NetworkState& state, UnitKind kind, const double* sums, double* gain)
{
    const Layer& units = state.HiddenUnits;
    const int count = state.NumHidden;
    Vec probe{};
    for (int first = 1; first <= count; first += Width) {
        const int n = std::min(Width, count - first + 1);
        const rules::Gain<Vec> step = rules::HiddenGain(kind, blocks::BlockFields{units, first, n},
                                                        state.LearningRate, kernels::Load(sums + first));
        probe += step.Step;
        kernels::Store(gain + first, step.Step);
    }
    if (!kernels::AllFinite(probe)) return FirstHiddenGainFault(state);
    return {};
}

// theta += G for integration devices, theta -= G for value units, for units
// 1..count of one kind, a vector at a time. Returns false when a threshold may
// not be finite.
bool StepThresholdsByBlocks(Layer& units, int count, UnitKind kind, const double* gain)
{
    Vec probe{};
    for (int first = 1; first <= count; first += Width) {
        const int n = std::min(Width, count - first + 1);
        const Vec g = kernels::Load(gain + first);
        const Vec theta =
            blocks::UnitField(units, first, n, &UnitRecord::Threshold) + (kind == UnitKind::IntDev ? g : -g);
        probe += theta;
        blocks::SetUnitField(units, first, n, &UnitRecord::Threshold, theta);
    }
    return kernels::AllFinite(probe);
}

// The same step as TrainPatternUnitByUnit for hidden and output layers of one
// unit kind each, whole weight arrays and vectors of units at a time: every
// weight and threshold gets exactly the value the unit-by-unit rules give it,
// only independent weights are visited in another order. Should a value stop
// being finite, the fault names the unit where the rules would meet it; the
// other weights of the same array may then already have been changed.
//
// With next > 0, the change of the input-to-hidden weights also sums that
// pattern's hidden net inputs from the changed weights.
MaybeFault TrainByRows(NetworkState& state, LayerKinds kinds, int next)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    EngineWorkspace& work = state.Workspace;
    const blocks::FieldOfUnits inputActivity{state.InputUnits.data(), &UnitRecord::Activity};
    const blocks::FieldOfUnits hiddenActivity{state.HiddenUnits.data(), &UnitRecord::Activity};

    // Output units and the weights into them, then each hidden unit's
    // back-propagated sum over the changed weights.
    double* gain = WorkRow(work.OutputGain, numOutputs);
    double* outputError = WorkRow(work.OutputError, numOutputs);
    if (auto fault = OutputGainsByBlocks(state, kinds.Output, gain, outputError)) return fault;
    bool finite = kernels::TrainWeightRows(state.HiddenOutputWeights, numHidden, hiddenActivity, gain);
    if (state.DirectConnections)
        finite = kernels::TrainWeightRows(state.InputOutputWeights, numInputs, inputActivity, gain) && finite;
    double* hiddenError = WorkRow(work.HiddenError, numHidden);
    finite = BackpropagateByRows(state, outputError, hiddenError) && finite;
    if (!state.FreezeThresholds)
        finite = StepThresholdsByBlocks(state.OutputUnits, numOutputs, kinds.Output, gain) && finite;
    if (!finite)
        if (auto fault = LocateOutputFault(state)) return fault;

    // Hidden units and the weights into them.
    double* hiddenGain = WorkRow(work.HiddenGain, numHidden);
    if (auto fault = HiddenGainsByBlocks(state, kinds.Hidden, hiddenError, hiddenGain)) return fault;
    double* nextNet = nullptr;
    if (next > 0) {
        nextNet = WorkRow(work.NextHiddenNet, numHidden);
        finite = kernels::TrainWeightRowsAndSum(state.InputHiddenWeights, numInputs, inputActivity,
                                                hiddenGain, state.InputPatterns.Row(next), nextNet);
    } else {
        finite = kernels::TrainWeightRows(state.InputHiddenWeights, numInputs, inputActivity, hiddenGain);
    }
    if (!state.FreezeThresholds)
        finite = StepThresholdsByBlocks(state.HiddenUnits, numHidden, kinds.Hidden, hiddenGain) && finite;
    if (!finite) return LocateHiddenFault(state);
    return {};
}

// ---------------------------------------------------------------- summing ahead
//
// A learning step that follows patterns presented in file order also sums
// the next pattern's hidden net inputs while it sweeps the input-to-hidden
// weights (see EngineWorkspace::SummedAhead).

// Notes that pattern p is being presented by rows.
void NotePresented(NetworkState& state, int p)
{
    EngineWorkspace& work = state.Workspace;
    work.InFileOrder = p == (work.LastPresented < state.NumPatterns ? work.LastPresented + 1 : 1);
    work.LastPresented = p;
}

// The pattern a learning step by rows should also sum for: the next in file
// order, after the last pattern the first, while the patterns are presented
// in file order; 0 otherwise.
int PatternToSumAhead(const NetworkState& state)
{
    const EngineWorkspace& work = state.Workspace;
    if (!work.InFileOrder || state.NumHidden == 0) return 0;
    return work.LastPresented < state.NumPatterns ? work.LastPresented + 1 : 1;
}

// After a learning step by rows that summed pattern `next` (0: none, or the
// step failed).
void RememberSummedAhead(NetworkState& state, int next)
{
    EngineWorkspace::SummedAhead& ahead = state.Workspace.Ahead;
    ahead.Pattern = next;
    ahead.Weights = state.InputHiddenWeights.Stamp();
    ahead.Patterns = state.InputPatterns.Stamp();
}

// Whether NextHiddenNet holds pattern p's hidden net inputs summed from the
// weights and patterns as they are now; they can be used once.
bool TakeSummedAhead(NetworkState& state, int p)
{
    EngineWorkspace& work = state.Workspace;
    EngineWorkspace::SummedAhead& ahead = work.Ahead;
    const bool holds = ahead.Pattern == p && ahead.Weights == state.InputHiddenWeights.Stamp()
        && ahead.Patterns == state.InputPatterns.Stamp()
        && work.NextHiddenNet.LastColumn() == state.NumHidden;
    ahead.Pattern = 0;
    return holds;
}

// Presents pattern p from the hidden net inputs TrainByRows summed for it.
bool PresentFromSummedInputs(NetworkState& state, int p, LayerKinds kinds)
{
    NotePresented(state, p);
    SetInputActivities(state, p);
    return FinishPresentation(state, p, kinds, state.Workspace.NextHiddenNet.Row(0));
}

bool PresentRows(NetworkState& state, int p, LayerKinds kinds)
{
    NotePresented(state, p);
    if (TakeSummedAhead(state, p)) {
        SetInputActivities(state, p);
        return FinishPresentation(state, p, kinds, state.Workspace.NextHiddenNet.Row(0));
    }
    return PresentByRows(state, p, kinds);
}

MaybeFault TrainRowsSummingAhead(NetworkState& state, LayerKinds kinds)
{
    const int next = PatternToSumAhead(state);
    MaybeFault fault = TrainByRows(state, kinds, next);
    RememberSummedAhead(state, fault ? 0 : next);
    return fault;
}

// ---------------------------------------------------------------- measurement

// Measurement presents pattern after pattern with weights that do not change,
// so it can present several at once and read each weight row once for all of
// them. Each pattern's sums, activities and errors are formed exactly as
// PresentPattern forms them.
constexpr int MeasuredTogether = 4;

struct MeasureRows {
    double* HiddenNet[MeasuredTogether];
    double* HiddenActivity[MeasuredTogether];
    double* OutputNet[MeasuredTogether];
    double* OutputActivity[MeasuredTogether];
};

MeasureRows SizedMeasureRows(NetworkState& state)
{
    EngineWorkspace& work = state.Workspace;
    SizeWorkRows(work.MeasureHiddenNet, MeasuredTogether, state.NumHidden);
    SizeWorkRows(work.MeasureHiddenActivity, MeasuredTogether, state.NumHidden);
    SizeWorkRows(work.MeasureOutputNet, MeasuredTogether, state.NumOutputs);
    SizeWorkRows(work.MeasureOutputActivity, MeasuredTogether, state.NumOutputs);
    MeasureRows rows;
    for (int b = 0; b < MeasuredTogether; ++b) {
        rows.HiddenNet[b] = work.MeasureHiddenNet.Row(b);
        rows.HiddenActivity[b] = work.MeasureHiddenActivity.Row(b);
        rows.OutputNet[b] = work.MeasureOutputNet.Row(b);
        rows.OutputActivity[b] = work.MeasureOutputActivity.Row(b);
    }
    return rows;
}

// Presents patterns first..first+count-1 without touching the unit records
// and adds their scores in file order. Returns false, with the total
// untouched, when a value stopped being finite.
bool MeasureBatch(NetworkState& state, int first, int count, const MeasureRows& rows, LayerKinds kinds,
                  const double* hiddenThreshold, const double* outputThreshold, rules::Score& total)
{
    const double* input[MeasuredTogether];
    for (int b = 0; b < count; ++b) {
        input[b] = state.InputPatterns.Row(first + b);
        kernels::ZeroColumns(rows.HiddenNet[b], state.NumHidden);
        kernels::ZeroColumns(rows.OutputNet[b], state.NumOutputs);
    }
    kernels::AccumulateNetInputsOfPatterns(rows.HiddenNet, input, count, state.NumInputs,
                                           state.InputHiddenWeights);
    for (int b = 0; b < count; ++b)
        if (!ActivateBlocks(kinds.Hidden, state.NumHidden, rows.HiddenNet[b], hiddenThreshold,
                            rows.HiddenActivity[b]))
            return false;
    kernels::AccumulateNetInputsOfPatterns(rows.OutputNet, rows.HiddenActivity, count, state.NumHidden,
                                           state.HiddenOutputWeights);
    if (state.DirectConnections)
        kernels::AccumulateNetInputsOfPatterns(rows.OutputNet, input, count, state.NumInputs,
                                               state.InputOutputWeights);
    rules::Score batch = total;
    for (int b = 0; b < count; ++b) {
        double* activity = rows.OutputActivity[b];
        if (!ActivateBlocks(kinds.Output, state.NumOutputs, rows.OutputNet[b], outputThreshold, activity))
            return false;
        const double* desired = state.DesiredOutputs.Row(first + b);
        const auto error = [desired, activity](int k) { return rules::OutputError(desired[k], activity[k]); };
        rules::AddScore(batch, rules::PatternScore(state.NumOutputs, error, state.HitCriterion));
    }
    if (NotFinite(batch.SSE)) return false;
    total = batch;
    return true;
}

int MeasureTogether(NetworkState& state, LayerKinds kinds, rules::Score& total)
{
    const MeasureRows rows = SizedMeasureRows(state);
    EngineWorkspace& work = state.Workspace;
    const double* hiddenThreshold =
        GatherThresholds(work.HiddenThreshold, state.HiddenUnits, state.NumHidden);
    const double* outputThreshold =
        GatherThresholds(work.OutputThreshold, state.OutputUnits, state.NumOutputs);
    int next = 1;
    while (next < state.NumPatterns) {
        const int count = std::min(MeasuredTogether, state.NumPatterns - next);
        if (!MeasureBatch(state, next, count, rows, kinds, hiddenThreshold, outputThreshold, total)) break;
        next += count;
    }
    return next;
}

void ExpOfRow(const double* x, double* result, int count)
{
    for (int i = 0; i < count; i += Width) kernels::Store(result + i, kernels::Exp(kernels::Load(x + i)));
}

}   // namespace
}   // namespace TOLVANE_KERNEL_LEVEL

extern const KernelSet TOLVANE_KERNEL_SET;
const KernelSet TOLVANE_KERNEL_SET = {
    TOLVANE_KERNEL_LEVEL_NAME,
    kernels::Width,
    OneBlockUnits,
    PresentOneBlock,
    TrainOneBlock,
    PresentByRows,
    PresentRows,
    TrainRowsSummingAhead,
    TrainByRows,
    PresentFromSummedInputs,
    MeasureTogether,
    ExpOfRow,
};

}   // namespace tolvane
