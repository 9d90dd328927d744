#include "OneBlockNetworks.h"

#include "RowKernels.h"

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {

using blocks::SetUnitField;
using blocks::UnitField;
using kernels::Vec;
using kernels::Width;

namespace {

// ---------------------------------------------------------------- presentation

// sum(c) += a(s) x w(s, c) for s = 1..senders, receiving unit c in lane c - 1,
// with activity(s) giving a(s) in every lane.
template <typename Activity>
Vec SumOverSenders(Vec sum, int senders, const Array2D<double>& w, Activity activity)
{
    if (w.LastColumn() == 0) return sum;   // no receiving units: the rows hold no block
    const double* row = w.Row(0) + 1;
    // Written out in full: there are never more senders than a block holds.
#pragma GCC unroll 8
    for (int s = 1; s <= Width; ++s) {
        if (s > senders) break;
        row += w.RowStride();
        sum += activity(s) * kernels::Load(row);
    }
    return sum;
}

}   // namespace

bool PresentOneBlock(NetworkState& state, int p, LayerKinds kinds)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    const double* input = state.InputPatterns.Row(p);
    const auto inputActivity = [input](int i) { return kernels::Broadcast(input[i]); };
    Vec probe{};

    const Vec hiddenNet = SumOverSenders(Vec{}, numInputs, state.InputHiddenWeights, inputActivity);
    const Vec hiddenActivity = blocks::ActivateBlock(
        kinds.Hidden, hiddenNet, UnitField(state.HiddenUnits, 1, numHidden, &UnitRecord::Threshold), probe);
    Vec outputNet = SumOverSenders(Vec{}, numHidden, state.HiddenOutputWeights, [hiddenActivity](int j) {
        return kernels::BroadcastLane(hiddenActivity, j - 1);
    });
    if (state.DirectConnections)
        outputNet = SumOverSenders(outputNet, numInputs, state.InputOutputWeights, inputActivity);
    const Vec outputActivity = blocks::ActivateBlock(
        kinds.Output, outputNet, UnitField(state.OutputUnits, 1, numOutputs, &UnitRecord::Threshold), probe);
    if (!kernels::AllFinite(probe)) return false;

    for (int i = 1; i <= numInputs; ++i) state.InputUnits[i].Activity = input[i];
    SetUnitField(state.HiddenUnits, 1, numHidden, &UnitRecord::NetInput, hiddenNet);
    SetUnitField(state.HiddenUnits, 1, numHidden, &UnitRecord::Activity, hiddenActivity);
    const Vec target = kernels::Load(state.DesiredOutputs.Row(p) + 1);
    SetUnitField(state.OutputUnits, 1, numOutputs, &UnitRecord::NetInput, outputNet);
    SetUnitField(state.OutputUnits, 1, numOutputs, &UnitRecord::Activity, outputActivity);
    SetUnitField(state.OutputUnits, 1, numOutputs, &UnitRecord::Target, target);
    SetUnitField(state.OutputUnits, 1, numOutputs, &UnitRecord::ErrorTerm, target - outputActivity);
    return true;
}

// ---------------------------------------------------------------- learning

namespace {

// The rows of one weight array as they were before the step, to put back
// should the step be done again by the general procedures.
struct SavedRows {
    Vec Row[Width];
};

// Weights w(s, 1..) += gain x a(s) for the sending units s = 1..senders; the
// old rows are saved and the new ones added into the probe.
void TrainRows(Array2D<double>& w, int senders, const Layer& sending, Vec gain, SavedRows& saved, Vec& probe)
{
    if (w.LastColumn() == 0) return;   // no receiving units: the rows hold no block
    // Pointers taken once: the stores below could otherwise alias the arrays' own fields.
    const UnitRecord* units = sending.data();
    const std::size_t stride = w.RowStride();
    double* row = w.Row(0) + 1;
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        const Vec old = kernels::Load(row);
        const Vec updated = old + gain * kernels::Broadcast(units[s].Activity);
        kernels::Store(row, updated);
        saved.Row[s - 1] = old;
        probe += updated;
    }
}

void RestoreRows(Array2D<double>& w, int senders, const SavedRows& saved)
{
    if (w.LastColumn() == 0) return;
    for (int s = 1; s <= senders; ++s) kernels::Store(w.Row(s) + 1, saved.Row[s - 1]);
}

// w(1..rows, column) in lanes 0..rows-1; the other lanes are zero.
Vec WeightColumn(const Array2D<double>& w, int rows, int column)
{
    const double* cell = w.Row(0) + column;
    Vec v{};
#pragma GCC unroll 8
    for (int r = 0; r < Width; ++r)
        if (r < rows) {
            cell += w.RowStride();
            v[r] = *cell;
        }
    return v;
}

// Each hidden unit's back-propagated sum over the changed hidden-to-output
// weights, output units in increasing order. With the hidden units in the
// lanes the sums run along the columns of the weights; each changed column is
// formed from the old one exactly as the rows are (w + G x a), which keeps the
// chain of dependent operations short: no turning of rows into columns waits
// for the new weights.
Vec BackpropagatedSums(const Array2D<double>& oldWeights, int numHidden, int numOutputs, Vec hiddenActivity,
                       Vec outputGain, Vec outputError)
{
    Vec sum{};
    for (int k = 1; k <= numOutputs; ++k) {
        const Vec column = WeightColumn(oldWeights, numHidden, k)
            + kernels::BroadcastLane(outputGain, k - 1) * hiddenActivity;
        sum += column * kernels::BroadcastLane(outputError, k - 1);
    }
    return sum;
}

}   // namespace

bool TrainOneBlock(NetworkState& state, LayerKinds kinds)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    const double eta = state.LearningRate;
    Layer& outputs = state.OutputUnits;
    Layer& hidden = state.HiddenUnits;
    Vec probe{};

    // Output units and the weights into them; the back-propagated sums read
    // the hidden-to-output weights before they change.
    Vec outputError = UnitField(outputs, 1, numOutputs, &UnitRecord::ErrorTerm);
    const blocks::BlockGain output =
        blocks::OutputGains(outputs, 1, numOutputs, kinds.Output, eta, outputError);
    probe += outputError + output.Gain;
    const Vec hiddenError =
        BackpropagatedSums(state.HiddenOutputWeights, numHidden, numOutputs,
                           UnitField(hidden, 1, numHidden, &UnitRecord::Activity), output.Gain, outputError);
    SavedRows hiddenOutput, inputOutput, inputHidden;
    TrainRows(state.HiddenOutputWeights, numHidden, hidden, output.Gain, hiddenOutput, probe);
    if (state.DirectConnections)
        TrainRows(state.InputOutputWeights, numInputs, state.InputUnits, output.Gain, inputOutput, probe);
    const Vec outputThreshold =
        UnitField(outputs, 1, numOutputs, &UnitRecord::Threshold) + output.ThresholdStep;

    // Hidden units and the weights into them.
    const blocks::BlockGain step = blocks::HiddenGains(hidden, 1, numHidden, kinds.Hidden, eta, hiddenError);
    probe += hiddenError + step.Gain;
    TrainRows(state.InputHiddenWeights, numInputs, state.InputUnits, step.Gain, inputHidden, probe);
    const Vec hiddenThreshold = UnitField(hidden, 1, numHidden, &UnitRecord::Threshold) + step.ThresholdStep;
    if (!state.FreezeThresholds) probe += outputThreshold + hiddenThreshold;

    if (!kernels::AllFinite(probe)) {
        RestoreRows(state.HiddenOutputWeights, numHidden, hiddenOutput);
        if (state.DirectConnections) RestoreRows(state.InputOutputWeights, numInputs, inputOutput);
        RestoreRows(state.InputHiddenWeights, numInputs, inputHidden);
        return false;
    }
    if (kinds.Output == UnitKind::Value)
        SetUnitField(outputs, 1, numOutputs, &UnitRecord::ErrorTerm, outputError);
    SetUnitField(hidden, 1, numHidden, &UnitRecord::ErrorTerm, hiddenError);
    if (!state.FreezeThresholds) {
        SetUnitField(outputs, 1, numOutputs, &UnitRecord::Threshold, outputThreshold);
        SetUnitField(hidden, 1, numHidden, &UnitRecord::Threshold, hiddenThreshold);
    }
    return true;
}

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane
