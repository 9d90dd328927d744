// The engine's fast paths over whole weight rows, compiled once per processor
// level (see KernelSet.h): the forward pass a vector of receiving units at a
// time, the learning step by rows with the sums
// it makes ahead for the next pattern, and the measurement of several
// patterns at once. Each gives exactly the bits of the rules' own loops.

#include "EpochByRows.h"
#include "FaultLocation.h"
#include "KernelSet.h"
#include "OneBlockNetworks.h"
#include "RowLoops.h"
#include "UnitBlocks.h"
#include "UnitRules.h"
#include "WorkingRows.h"

#include <algorithm>
#include <cstddef>
#include <utility>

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
    const bool finite = kernels::BackpropagatedSums(std::as_const(state.HiddenOutputWeights), state.NumHidden,
                                                    state.NumOutputs, outputError, sums);
#pragma GCC unroll 4
    for (int j = 1; j <= state.NumHidden; ++j) state.HiddenUnits[j].ErrorTerm = sums[j];
    return finite;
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
constexpr int MeasuredTogether = kernels::Width == 8 ? 8 : kernels::Width == 4 ? 6 : 4;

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

// ActivateBlocks for the same units in `patterns` patterns, the vectors of one
// block of units in every pattern one after the other: they are independent,
// so the processor works on several exponentials at once.
bool ActivateBlocksOfPatterns(UnitKind kind, int count, double* const* net, const double* threshold,
                              double* const* activity, int patterns)
{
    Vec probe{};
    for (int first = 1; first <= count; first += Width) {
        const Vec theta = kernels::Load(threshold + first);
        for (int b = 0; b < patterns; ++b)
            kernels::Store(activity[b] + first,
                           rules::Activity(kind, kernels::Load(net[b] + first), theta, probe));
    }
    return kernels::AllFinite(probe);
}

// Presents patterns first..first+count-1 without touching the unit records
// and adds their scores in file order. Returns false, with the total
// untouched, when a value stopped being finite.
bool MeasureBatch(NetworkState& state, int first, int count, const MeasureRows& rows, LayerKinds kinds,
                  const double* hiddenThreshold, const double* outputThreshold, rules::Score& total)
{
    const double* input[MeasuredTogether];
    for (int b = 0; b < count; ++b) input[b] = state.InputPatterns.Row(first + b);
    kernels::SumNetInputsOfPatterns(rows.HiddenNet, input, count, state.NumInputs, state.InputHiddenWeights);
    if (!ActivateBlocksOfPatterns(kinds.Hidden, state.NumHidden, rows.HiddenNet, hiddenThreshold,
                                  rows.HiddenActivity, count))
        return false;
    kernels::SumNetInputsOfPatterns(rows.OutputNet, rows.HiddenActivity, count, state.NumHidden,
                                    state.HiddenOutputWeights);
    if (state.DirectConnections)
        kernels::AccumulateNetInputsOfPatterns(rows.OutputNet, input, count, state.NumInputs,
                                               state.InputOutputWeights);
    if (!ActivateBlocksOfPatterns(kinds.Output, state.NumOutputs, rows.OutputNet, outputThreshold,
                                  rows.OutputActivity, count))
        return false;
    rules::Score batch = total;
    for (int b = 0; b < count; ++b) {
        const double* activity = rows.OutputActivity[b];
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
    TrainInOrder,
    MeasureTogether,
    ExpOfRow,
};

}   // namespace tolvane
