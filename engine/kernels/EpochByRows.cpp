// An epoch of online learning by rows, compiled once per processor level (see
// KernelSet.h). Each pattern is learned, the next pattern's hidden net inputs
// are summed in the same sweep over the input-to-hidden weights, and the next
// is presented from them.
//
// The units' fields live in working rows meanwhile, one row per field, so
// every rule runs on whole vectors read straight from memory; the unit
// records are written once, when the run ends or hands over to the rules' own
// loops, with exactly what the step by step path leaves in them. Every weight
// and threshold gets the bits of the rules' own loops.

#include "EpochByRows.h"

#include "FaultLocation.h"
#include "RowLoops.h"
#include "UnitRules.h"
#include "WorkingRows.h"

#include <utility>
#include <vector>

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {
namespace {

using kernels::Load;
using kernels::Store;
using kernels::Vec;
using kernels::Width;

// What a presentation sets, for one pattern. Two of them take turns, so the
// pattern learned keeps its fields while the next is presented: should the
// next need the rules' own loops, the records get the learned one's first.
struct Presented {
    int Pattern = 0;
    double* HiddenNet = nullptr;
    double* HiddenActivity = nullptr;
    double* OutputNet = nullptr;
    double* OutputActivity = nullptr;
    double* OutputError = nullptr;    // t - a, a value unit's delta once learned
    const double* Target = nullptr;   // the desired outputs of the pattern
};

// The fields that outlast a presentation, the two presentations, and the
// hidden-to-output weights turned, (output, hidden): the epoch changes both
// copies alike, and the turned one gives each hidden unit's back-propagated
// sum a vector of hidden units at a time (the same products, added in the
// same order, as a sum along a row of the weights).
struct EpochRows {
    Array2D<double>* TurnedWeights;
    // The hidden-to-output weights themselves still lack the last learning
    // step's change (w(j, k) + G(k) x a(j), with Now's activities): the next
    // presentation makes it in the pass that sums its output net inputs, and
    // anything that hands the state back makes it first.
    bool WeightsBehind = false;
    double* HiddenThreshold;
    double* HiddenError;   // the back-propagated sums
    double* HiddenGain;
    double* OutputThreshold;
    double* OutputGain;
    double* OutputDelta;   // the output errors the learning step works with
    Presented Now;         // the pattern presented last
    Presented Next;
};

// The hidden rows: two of net input and activity, threshold, error, gain.
constexpr int HiddenRows = 7;
// The output rows: two of net input, activity and error, threshold, gain, delta.
constexpr int OutputRows = 9;

// The layers' working rows, every lane zero.
EpochRows SizedEpochRows(NetworkState& state)
{
    EngineWorkspace& work = state.Workspace;
    SizeWorkRows(work.EpochHidden, HiddenRows, state.NumHidden);
    SizeWorkRows(work.EpochOutput, OutputRows, state.NumOutputs);
    for (int r = 0; r < HiddenRows; ++r) kernels::ZeroColumns(work.EpochHidden.Row(r), state.NumHidden);
    for (int r = 0; r < OutputRows; ++r) kernels::ZeroColumns(work.EpochOutput.Row(r), state.NumOutputs);
    const auto hidden = [&work](int r) { return work.EpochHidden.Row(r); };
    const auto output = [&work](int r) { return work.EpochOutput.Row(r); };
    EpochRows rows{&work.EpochOutputWeights,
                   false,
                   hidden(4),
                   hidden(5),
                   hidden(6),
                   output(6),
                   output(7),
                   output(8),
                   {},
                   {}};
    rows.Now = {0, hidden(0), hidden(2), output(0), output(2), output(4), nullptr};
    rows.Next = {0, hidden(1), hidden(3), output(1), output(3), output(5), nullptr};
    return rows;
}

const double* InputRow(const NetworkState& state, int p) { return state.InputPatterns.Row(p); }

// Asks for pattern p's rows ahead of use: the patterns come in shuffled order,
// which the processor cannot foresee, and a set of patterns may well not fit
// in its nearer caches.
void PrefetchPattern(const NetworkState& state, int p)
{
    constexpr int PerLine = 64 / sizeof(double);
    const double* input = InputRow(state, p);
    for (int i = 1; i <= state.NumInputs; i += PerLine) __builtin_prefetch(input + i);
    const double* desired = state.DesiredOutputs.Row(p);
    for (int k = 1; k <= state.NumOutputs; k += PerLine) __builtin_prefetch(desired + k);
}

// The rows take the units' fields as the records hold them, with pattern p
// presented, and the turned copy the weights.
void GatherFields(const NetworkState& state, EpochRows& rows, int p)
{
    Array2D<double>& turned = *rows.TurnedWeights;
    SizeWorkRows(turned, state.NumOutputs + 1, state.NumHidden);   // rows 0..NumOutputs
    for (int j = 1; j <= state.NumHidden; ++j) {
        const double* w = state.HiddenOutputWeights.Row(j);
        for (int k = 1; k <= state.NumOutputs; ++k) turned(k, j) = w[k];
    }
    rows.Now.Pattern = p;
    rows.Now.Target = state.DesiredOutputs.Row(p);
    for (int j = 1; j <= state.NumHidden; ++j) {
        const UnitRecord& unit = state.HiddenUnits[j];
        rows.Now.HiddenNet[j] = unit.NetInput;
        rows.Now.HiddenActivity[j] = unit.Activity;
        rows.HiddenThreshold[j] = unit.Threshold;
        rows.HiddenError[j] = unit.ErrorTerm;
    }
    for (int k = 1; k <= state.NumOutputs; ++k) {
        const UnitRecord& unit = state.OutputUnits[k];
        rows.Now.OutputNet[k] = unit.NetInput;
        rows.Now.OutputActivity[k] = unit.Activity;
        rows.Now.OutputError[k] = unit.ErrorTerm;
        rows.OutputThreshold[k] = unit.Threshold;
    }
}

// The hidden-to-output weights take the change they lack, if any.
void CatchUpWeights(NetworkState& state, EpochRows& rows)
{
    if (!rows.WeightsBehind) return;
    kernels::StepWeightRows(state.HiddenOutputWeights, state.NumHidden, rows.Now.HiddenActivity,
                            rows.OutputGain);
    rows.WeightsBehind = false;
}

// The records take what the rows hold, with the pattern `now` presented, and
// the weights catch up.
void WriteRecords(NetworkState& state, EpochRows& rows, const Presented& now)
{
    CatchUpWeights(state, rows);
    const double* input = InputRow(state, now.Pattern);
#pragma GCC unroll 4
    for (int i = 1; i <= state.NumInputs; ++i) state.InputUnits[i].Activity = input[i];
    for (int j = 1; j <= state.NumHidden; ++j) {
        UnitRecord& unit = state.HiddenUnits[j];
        unit.NetInput = now.HiddenNet[j];
        unit.Activity = now.HiddenActivity[j];
        unit.Threshold = rows.HiddenThreshold[j];
        unit.ErrorTerm = rows.HiddenError[j];
    }
    for (int k = 1; k <= state.NumOutputs; ++k) {
        UnitRecord& unit = state.OutputUnits[k];
        unit.NetInput = now.OutputNet[k];
        unit.Activity = now.OutputActivity[k];
        unit.Target = now.Target[k];
        unit.ErrorTerm = now.OutputError[k];
        unit.Threshold = rows.OutputThreshold[k];
    }
}

// Lanes of the units 1..count in the vector of units first..: all ones, the
// lanes past the last unit zero.
Vec UnitLanes(int first, int count)
{
    kernels::Lanes lane{};
    for (int l = 0; l < Width; ++l) lane[l] = first + l;
    return (Vec)(lane <= count);
}

// The activities of units 1..count of one kind from their net inputs and
// thresholds, a vector at a time; the lanes past the last unit stay zero.
// Returns false when a value may have stopped being finite.
bool Activate(UnitKind kind, int count, const double* net, const double* threshold, double* activity)
{
    Vec probe{};
    int first = 1;
    for (; first + Width - 1 <= count; first += Width)
        Store(activity + first, rules::Activity(kind, Load(net + first), Load(threshold + first), probe));
    if (first <= count) {
        const Vec a = rules::Activity(kind, Load(net + first), Load(threshold + first), probe);
        Store(activity + first, (Vec)((kernels::Bits)a & (kernels::Bits)UnitLanes(first, count)));
    }
    return kernels::AllFinite(probe);
}

// Presents pattern `next.Pattern` from the hidden net inputs summed into
// next.HiddenNet. Returns false when a value may have stopped being finite.
bool PresentFromSums(NetworkState& state, LayerKinds kinds, EpochRows& rows, Presented& next)
{
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    if (!Activate(kinds.Hidden, numHidden, next.HiddenNet, rows.HiddenThreshold, next.HiddenActivity))
        return false;
    if (rows.WeightsBehind) {
        // The weights catch up in the same pass: each new weight is summed
        // while it is in a register. Whether a sum left the double range the
        // output units' activation tells.
        (void)kernels::TrainWeightRowsAndSum(state.HiddenOutputWeights, numHidden, rows.Now.HiddenActivity,
                                             rows.OutputGain, next.HiddenActivity, next.OutputNet);
        rows.WeightsBehind = false;
    } else {
        kernels::SumNetInputs(next.OutputNet, next.HiddenActivity, numHidden, state.HiddenOutputWeights);
    }
    if (state.DirectConnections)
        kernels::AccumulateNetInputs(next.OutputNet, InputRow(state, next.Pattern), state.NumInputs,
                                     state.InputOutputWeights);
    if (!Activate(kinds.Output, numOutputs, next.OutputNet, rows.OutputThreshold, next.OutputActivity))
        return false;
    next.Target = state.DesiredOutputs.Row(next.Pattern);
    for (int first = 1; first <= numOutputs; first += Width)
        Store(next.OutputError + first,
              rules::OutputError(Load(next.Target + first), Load(next.OutputActivity + first)));
    return true;
}

// The fields of a block of units in lanes, for the unit rules.
struct BlockOfRows {
    const double* NetInput;
    const double* Activity;
    const double* Threshold;
    const double* Target;   // output units only
    int First;
    Vec operator()(double UnitRecord::*field) const
    {
        if (field == &UnitRecord::Activity) return Load(Activity + First);
        if (field == &UnitRecord::NetInput) return Load(NetInput + First);
        if (field == &UnitRecord::Threshold) return Load(Threshold + First);
        return Load(Target + First);
    }
};

// theta += G for integration devices, theta -= G for value units, units
// 1..count. Returns false when a threshold may not be finite.
bool StepThresholds(UnitKind kind, int count, const double* gain, double* threshold)
{
    Vec probe{};
    for (int first = 1; first <= count; first += Width) {
        const Vec g = Load(gain + first);
        const Vec theta = Load(threshold + first) + (kind == UnitKind::IntDev ? g : -g);
        probe += theta;
        Store(threshold + first, theta);
    }
    return kernels::AllFinite(probe);
}

// The learning step of the pattern presented, as TrainByRows takes it; with
// next > 0, the sweep over the input-to-hidden weights also sums that
// pattern's hidden net inputs into rows.Next.HiddenNet. Before the rules look
// for a fault the records take the rows' fields.
MaybeFault LearnPattern(NetworkState& state, LayerKinds kinds, EpochRows& rows, int next)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    const double eta = state.LearningRate;
    Presented& now = rows.Now;
    const double* input = InputRow(state, now.Pattern);

    // Output units and the weights into them, then each hidden unit's
    // back-propagated sum over the changed weights.
    Vec probe{};
    for (int first = 1; first <= numOutputs; first += Width) {
        Vec e = Load(now.OutputError + first);
        const BlockOfRows fields{now.OutputNet, now.OutputActivity, rows.OutputThreshold, now.Target, first};
        const rules::Gain<Vec> step = rules::OutputGain(kinds.Output, fields, eta, e);
        probe += e + step.Step;
        Store(rows.OutputGain + first, step.Step);
        Store(rows.OutputDelta + first, e);
    }
    if (!kernels::AllFinite(probe)) {
        WriteRecords(state, rows, now);
        if (auto fault = FirstOutputGainFault(state)) return fault;
    }
    if (kinds.Output == UnitKind::Value)
        for (int first = 1; first <= numOutputs; first += Width)
            Store(now.OutputError + first, Load(rows.OutputDelta + first));
    // w(j, k) + G(k) x a(j) in the turned copy, whose pass also sums e(k) x
    // w(j, k) over k for each hidden unit j and tells whether a new weight
    // left the double range; the weights themselves follow later (see
    // EpochRows::WeightsBehind).
    bool finite = kernels::TrainWeightRowsAndSum(*rows.TurnedWeights, numOutputs, rows.OutputGain,
                                                 now.HiddenActivity, rows.OutputDelta, rows.HiddenError);
    rows.WeightsBehind = true;
    if (state.DirectConnections)
        finite =
            kernels::TrainWeightRows(state.InputOutputWeights, numInputs, input, rows.OutputGain) && finite;
    if (!state.FreezeThresholds)
        finite = StepThresholds(kinds.Output, numOutputs, rows.OutputGain, rows.OutputThreshold) && finite;
    if (!finite) {
        WriteRecords(state, rows, now);
        if (auto fault = LocateOutputFault(state)) return fault;
    }

    // Hidden units and the weights into them.
    probe = Vec{};
    for (int first = 1; first <= numHidden; first += Width) {
        const BlockOfRows fields{now.HiddenNet, now.HiddenActivity, rows.HiddenThreshold, nullptr, first};
        const rules::Gain<Vec> step =
            rules::HiddenGain(kinds.Hidden, fields, eta, Load(rows.HiddenError + first));
        probe += step.Step;
        Store(rows.HiddenGain + first, step.Step);
    }
    if (!kernels::AllFinite(probe)) {
        WriteRecords(state, rows, now);
        if (auto fault = FirstHiddenGainFault(state)) return fault;
    }
    if (next > 0)
        finite = kernels::TrainWeightRowsAndSum(state.InputHiddenWeights, numInputs, input, rows.HiddenGain,
                                                InputRow(state, next), rows.Next.HiddenNet);
    else
        finite = kernels::TrainWeightRows(state.InputHiddenWeights, numInputs, input, rows.HiddenGain);
    if (!state.FreezeThresholds)
        finite = StepThresholds(kinds.Hidden, numHidden, rows.HiddenGain, rows.HiddenThreshold) && finite;
    if (!finite) {
        WriteRecords(state, rows, now);
        if (auto fault = LocateHiddenFault(state)) return fault;
    }
    return {};
}

}   // namespace

EpochRun TrainInOrder(NetworkState& state, LayerKinds kinds, int slot)
{
    const auto& order = state.PatternOrder;
    const int last = state.NumPatterns;
    EpochRows rows = SizedEpochRows(state);
    GatherFields(state, rows, order[slot]);
    // The sums made ahead by single learning steps are of weights about to change.
    state.Workspace.Ahead.Pattern = 0;
    for (;; ++slot) {
        const int next = slot < last ? order[slot + 1] : 0;
        if (slot + 2 <= last) PrefetchPattern(state, order[slot + 2]);
        if (MaybeFault fault = LearnPattern(state, kinds, rows, next)) return {fault, slot};
        if (next == 0) break;
        rows.Next.Pattern = next;
        NotePresented(state, next);
        if (!PresentFromSums(state, kinds, rows, rows.Next)) {
            WriteRecords(state, rows, rows.Now);
            return {{}, slot + 1};
        }
        std::swap(rows.Now, rows.Next);
    }
    WriteRecords(state, rows, rows.Now);
    return {};
}

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane
