#include "OneBlockNetworks.h"

#include "UnitBlocks.h"
#include "UnitRules.h"

#include <algorithm>

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {

using blocks::SetUnitField;
using blocks::UnitField;
using kernels::Vec;
using kernels::Width;

namespace {

// ---------------------------------------------------------------- layers of N vectors

// The units of one layer in N vectors: unit n in lane (n - 1) % Width of
// vector (n - 1) / Width. Lanes past the last unit are zero.
template <int N>
struct UnitVectors {
    Vec Part[N];
};

template <int N>
UnitVectors<N> operator+(UnitVectors<N> a, const UnitVectors<N>& b)
{
    for (int i = 0; i < N; ++i) a.Part[i] += b.Part[i];
    return a;
}

template <int N>
UnitVectors<N> operator-(UnitVectors<N> a, const UnitVectors<N>& b)
{
    for (int i = 0; i < N; ++i) a.Part[i] -= b.Part[i];
    return a;
}

template <int N>
UnitVectors<N> operator*(UnitVectors<N> a, const UnitVectors<N>& b)
{
    for (int i = 0; i < N; ++i) a.Part[i] *= b.Part[i];
    return a;
}

// A value in every lane times each lane.
template <int N>
UnitVectors<N> operator*(Vec a, UnitVectors<N> b)
{
    for (int i = 0; i < N; ++i) b.Part[i] = a * b.Part[i];
    return b;
}

template <int N>
void AddToProbe(Vec& probe, const UnitVectors<N>& v)
{
    for (int i = 0; i < N; ++i) probe += v.Part[i];
}

// The lane of unit lane + 1 in every lane of one vector.
template <int N>
Vec BroadcastLane(const UnitVectors<N>& v, int lane)
{
    return kernels::BroadcastLane(v.Part[lane / Width], lane % Width);
}

// Units first.. of the layer that part i holds, and how many of the count there are.
constexpr int FirstOfPart(int i) { return 1 + i * Width; }
constexpr int CountInPart(int count, int i) { return std::min(Width, count - i * Width); }

template <int N>
UnitVectors<N> Field(const Layer& units, int count, double UnitRecord::*field)
{
    UnitVectors<N> v;
    for (int i = 0; i < N; ++i) v.Part[i] = UnitField(units, FirstOfPart(i), CountInPart(count, i), field);
    return v;
}

template <int N>
void SetField(Layer& units, int count, double UnitRecord::*field, const UnitVectors<N>& v)
{
    for (int i = 0; i < N; ++i) SetUnitField(units, FirstOfPart(i), CountInPart(count, i), field, v.Part[i]);
}

// Columns 1..N x Width of a row (zero past the last column).
template <int N>
UnitVectors<N> LoadRow(const double* row)
{
    UnitVectors<N> v;
    for (int i = 0; i < N; ++i) v.Part[i] = kernels::Load(row + i * Width);
    return v;
}

template <int N>
void StoreRow(double* row, const UnitVectors<N>& v)
{
    for (int i = 0; i < N; ++i) kernels::Store(row + i * Width, v.Part[i]);
}

template <int N>
UnitVectors<N> Activate(UnitKind kind, const UnitVectors<N>& sum, const UnitVectors<N>& theta, Vec& probe)
{
    UnitVectors<N> a;
    for (int i = 0; i < N; ++i) a.Part[i] = rules::Activity(kind, sum.Part[i], theta.Part[i], probe);
    return a;
}

template <int N>
struct Gains {
    UnitVectors<N> Gain;
    UnitVectors<N> ThresholdStep;
};

template <int N>
[[gnu::always_inline]] inline Gains<N> OutputGains(const Layer& units, int count, UnitKind kind, double eta,
                                                   UnitVectors<N>& error)
{
    Gains<N> g;
    for (int i = 0; i < N; ++i) {
        const blocks::BlockFields fields{units, FirstOfPart(i), CountInPart(count, i)};
        const rules::Gain<Vec> part = rules::OutputGain(kind, fields, eta, error.Part[i]);
        g.Gain.Part[i] = part.Step;
        g.ThresholdStep.Part[i] = part.ThresholdStep;
    }
    return g;
}

template <int N>
[[gnu::always_inline]] inline Gains<N> HiddenGains(const Layer& units, int count, UnitKind kind, double eta,
                                                   const UnitVectors<N>& error)
{
    Gains<N> g;
    for (int i = 0; i < N; ++i) {
        const blocks::BlockFields fields{units, FirstOfPart(i), CountInPart(count, i)};
        const rules::Gain<Vec> part = rules::HiddenGain(kind, fields, eta, error.Part[i]);
        g.Gain.Part[i] = part.Step;
        g.ThresholdStep.Part[i] = part.ThresholdStep;
    }
    return g;
}

// ---------------------------------------------------------------- presentation

// sum(c) += a(s) x w(s, c) for s = 1..senders (at most Most), receiving unit c
// in lane c - 1, with activity(s) giving a(s) in every lane.
template <int Most, int N, typename Activity>
UnitVectors<N> SumOverSenders(UnitVectors<N> sum, int senders, const Array2D<double>& w, Activity activity)
{
    if (w.LastColumn() == 0) return sum;   // no receiving units: the rows hold no block
    const double* row = w.Row(0) + 1;
    // Written out in full: there are never more senders than Most.
#pragma GCC unroll 8
    for (int s = 1; s <= Most; ++s) {
        if (s > senders) break;
        row += w.RowStride();
        sum = sum + activity(s) * LoadRow<N>(row);
    }
    return sum;
}

// Hidden units in NH vectors, output units in NO.
template <int NH, int NO>
bool Present(NetworkState& state, int p, LayerKinds kinds)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    const double* input = state.InputPatterns.Row(p);
    const auto inputActivity = [input](int i) { return kernels::Broadcast(input[i]); };
    Vec probe{};

    const UnitVectors<NH> hiddenNet =
        SumOverSenders<OneBlockUnits>(UnitVectors<NH>{}, numInputs, state.InputHiddenWeights, inputActivity);
    const UnitVectors<NH> hiddenActivity = Activate(
        kinds.Hidden, hiddenNet, Field<NH>(state.HiddenUnits, numHidden, &UnitRecord::Threshold), probe);
    UnitVectors<NO> outputNet =
        SumOverSenders<NH * Width>(UnitVectors<NO>{}, numHidden, state.HiddenOutputWeights,
                                   [&hiddenActivity](int j) { return BroadcastLane(hiddenActivity, j - 1); });
    if (state.DirectConnections)
        outputNet =
            SumOverSenders<OneBlockUnits>(outputNet, numInputs, state.InputOutputWeights, inputActivity);
    const UnitVectors<NO> outputActivity = Activate(
        kinds.Output, outputNet, Field<NO>(state.OutputUnits, numOutputs, &UnitRecord::Threshold), probe);
    if (!kernels::AllFinite(probe)) return false;

    for (int i = 1; i <= numInputs; ++i) state.InputUnits[i].Activity = input[i];
    SetField(state.HiddenUnits, numHidden, &UnitRecord::NetInput, hiddenNet);
    SetField(state.HiddenUnits, numHidden, &UnitRecord::Activity, hiddenActivity);
    const UnitVectors<NO> target = LoadRow<NO>(state.DesiredOutputs.Row(p) + 1);
    SetField(state.OutputUnits, numOutputs, &UnitRecord::NetInput, outputNet);
    SetField(state.OutputUnits, numOutputs, &UnitRecord::Activity, outputActivity);
    SetField(state.OutputUnits, numOutputs, &UnitRecord::Target, target);
    SetField(state.OutputUnits, numOutputs, &UnitRecord::ErrorTerm,
             rules::OutputError(target, outputActivity));
    return true;
}

// ---------------------------------------------------------------- learning

// The rows of one weight array as they were before the step, to put back
// should the step be done again by the general procedures.
template <int N>
struct SavedRows {
    UnitVectors<N> Row[OneBlockUnits];
};

// Weights w(s, 1..) += gain x a(s) for the sending units s = 1..senders; the
// old rows are saved and the new ones added into the probe.
template <int N>
void TrainRows(Array2D<double>& w, int senders, const Layer& sending, const UnitVectors<N>& gain,
               SavedRows<N>& saved, Vec& probe)
{
    if (w.LastColumn() == 0) return;   // no receiving units: the rows hold no block
    // Pointers taken once: the stores below could otherwise alias the arrays' own fields.
    const UnitRecord* units = sending.data();
    const std::size_t stride = w.RowStride();
    double* row = w.Row(0) + 1;
    for (int s = 1; s <= senders; ++s) {
        row += stride;
        const UnitVectors<N> old = LoadRow<N>(row);
        const UnitVectors<N> updated = old + kernels::Broadcast(units[s].Activity) * gain;
        StoreRow(row, updated);
        saved.Row[s - 1] = old;
        AddToProbe(probe, updated);
    }
}

template <int N>
void RestoreRows(Array2D<double>& w, int senders, const SavedRows<N>& saved)
{
    if (w.LastColumn() == 0) return;
    for (int s = 1; s <= senders; ++s) StoreRow(w.Row(s) + 1, saved.Row[s - 1]);
}

// w(1..rows, column) in lanes 0..rows-1; the other lanes are zero.
template <int N>
UnitVectors<N> WeightColumn(const Array2D<double>& w, int rows, int column)
{
    const double* cell = w.Row(0) + column;
    UnitVectors<N> v{};
#pragma GCC unroll 8
    for (int r = 0; r < N * Width; ++r)
        if (r < rows) {
            cell += w.RowStride();
            v.Part[r / Width][r % Width] = *cell;
        }
    return v;
}

// Each hidden unit's back-propagated sum over the changed hidden-to-output
// weights, output units in increasing order. With the hidden units in the
// lanes the sums run along the columns of the weights; each changed column is
// formed from the old one exactly as the rows are (w + G x a), which keeps the
// chain of dependent operations short: no turning of rows into columns waits
// for the new weights.
template <int NH, int NO>
UnitVectors<NH> BackpropagatedSums(const Array2D<double>& oldWeights, int numHidden, int numOutputs,
                                   const UnitVectors<NH>& hiddenActivity, const UnitVectors<NO>& outputGain,
                                   const UnitVectors<NO>& outputError)
{
    UnitVectors<NH> sum{};
    // Written out in full, so every lane is picked by a constant shuffle.
#pragma GCC unroll 8
    for (int k = 1; k <= NO * Width; ++k) {
        if (k > numOutputs) break;
        const UnitVectors<NH> column =
            WeightColumn<NH>(oldWeights, numHidden, k) + BroadcastLane(outputGain, k - 1) * hiddenActivity;
        sum = sum + BroadcastLane(outputError, k - 1) * column;
    }
    return sum;
}

template <int NH, int NO>
bool Train(NetworkState& state, LayerKinds kinds)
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
    UnitVectors<NO> outputError = Field<NO>(outputs, numOutputs, &UnitRecord::ErrorTerm);
    const Gains<NO> output = OutputGains(outputs, numOutputs, kinds.Output, eta, outputError);
    AddToProbe(probe, outputError + output.Gain);
    const UnitVectors<NH> hiddenError =
        BackpropagatedSums(state.HiddenOutputWeights, numHidden, numOutputs,
                           Field<NH>(hidden, numHidden, &UnitRecord::Activity), output.Gain, outputError);
    SavedRows<NO> hiddenOutput, inputOutput;
    SavedRows<NH> inputHidden;
    TrainRows(state.HiddenOutputWeights, numHidden, hidden, output.Gain, hiddenOutput, probe);
    if (state.DirectConnections)
        TrainRows(state.InputOutputWeights, numInputs, state.InputUnits, output.Gain, inputOutput, probe);
    const UnitVectors<NO> outputThreshold =
        Field<NO>(outputs, numOutputs, &UnitRecord::Threshold) + output.ThresholdStep;

    // Hidden units and the weights into them.
    const Gains<NH> step = HiddenGains(hidden, numHidden, kinds.Hidden, eta, hiddenError);
    AddToProbe(probe, hiddenError + step.Gain);
    TrainRows(state.InputHiddenWeights, numInputs, state.InputUnits, step.Gain, inputHidden, probe);
    const UnitVectors<NH> hiddenThreshold =
        Field<NH>(hidden, numHidden, &UnitRecord::Threshold) + step.ThresholdStep;
    if (!state.FreezeThresholds) {
        AddToProbe(probe, outputThreshold);
        AddToProbe(probe, hiddenThreshold);
    }

    if (!kernels::AllFinite(probe)) {
        RestoreRows(state.HiddenOutputWeights, numHidden, hiddenOutput);
        if (state.DirectConnections) RestoreRows(state.InputOutputWeights, numInputs, inputOutput);
        RestoreRows(state.InputHiddenWeights, numInputs, inputHidden);
        return false;
    }
    if (kinds.Output == UnitKind::Value) SetField(outputs, numOutputs, &UnitRecord::ErrorTerm, outputError);
    SetField(hidden, numHidden, &UnitRecord::ErrorTerm, hiddenError);
    if (!state.FreezeThresholds) {
        SetField(outputs, numOutputs, &UnitRecord::Threshold, outputThreshold);
        SetField(hidden, numHidden, &UnitRecord::Threshold, hiddenThreshold);
    }
    return true;
}

// Calls step.operator()<NH, NO>() with the vectors the hidden and output
// layers need (an empty layer takes one).
template <typename Step>
bool WithLayerSpans(const NetworkState& state, Step step)
{
    static_assert(OneBlockVectors == 1 || OneBlockVectors == 2, "layers span one or two vectors");
    if constexpr (OneBlockVectors == 2) {
        const bool wideHidden = state.NumHidden > Width;
        const bool wideOutput = state.NumOutputs > Width;
        if (wideHidden && wideOutput) return step.template operator()<2, 2>();
        if (wideHidden) return step.template operator()<2, 1>();
        if (wideOutput) return step.template operator()<1, 2>();
    }
    return step.template operator()<1, 1>();
}

}   // namespace

bool PresentOneBlock(NetworkState& state, int p, LayerKinds kinds)
{
    return WithLayerSpans(state, [&]<int NH, int NO>() { return Present<NH, NO>(state, p, kinds); });
}

bool TrainOneBlock(NetworkState& state, LayerKinds kinds)
{
    return WithLayerSpans(state, [&]<int NH, int NO>() { return Train<NH, NO>(state, kinds); });
}

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane
