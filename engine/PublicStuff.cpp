#include "PublicStuff.h"

#include "OneBlockNetworks.h"
#include "RowKernels.h"
#include "UnitBlocks.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace tolvane {

namespace {

constexpr std::uint64_t ExponentBits = 0x7ff0000000000000ull;

// True for infinities and NaNs. Written on the bit pattern so the compiler can
// fold it into vectorised loops as integer work.
inline bool NotFinite(double x) { return (std::bit_cast<std::uint64_t>(x) & ExponentBits) == ExponentBits; }

ArithmeticFault MakeFault(double badValue, const char* operation, FaultLayer layer, int unit)
{
    const FaultKind kind = std::isnan(badValue) ? FaultKind::InvalidOperation : FaultKind::Overflow;
    return ArithmeticFault{kind, operation, layer, unit, 0};
}

// Up to this many weights a network goes through the unit-by-unit loops.
constexpr int SmallNetworkWeights = 24;

inline std::size_t Size(int lastIndex) { return static_cast<std::size_t>(lastIndex) + 1; }

// ---------------------------------------------------------------- activation

[[gnu::always_inline]] inline MaybeFault ActivateRecord(UnitRecord& unit, FaultLayer layer, int n)
{
    switch (unit.UnitType) {
    case UnitKind::IntDev: {
        const double x = unit.Threshold + unit.NetInput;
        if (NotFinite(x)) return MakeFault(x, "ActivateUnit", layer, n);
        const double e = kernels::Exp(-x);
        if (NotFinite(e))   // x below about -709.78
            return MakeFault(e, "Logistic", layer, n);
        unit.Activity = 1.0 / (1.0 + e);
        return {};
    }
    case UnitKind::Value: {
        const double x = unit.NetInput - unit.Threshold;
        if (NotFinite(x)) return MakeFault(x, "ActivateUnit", layer, n);
        const double exponent = -Pi() * x * x;
        if (NotFinite(exponent)) return MakeFault(exponent, "Gaussian", layer, n);
        unit.Activity = kernels::Exp(exponent);
        return {};
    }
    case UnitKind::None:
        break;
    }
    return {};
}

// ---------------------------------------------------------------- learning
//
// The learning step of one unit is a gain G, formed exactly as the rules form
// the leading product (eta x d x E for an integration device, eta x delta for a
// value unit), so that every weight into the unit becomes w + G x a and its
// threshold theta + G or theta - G. Forming G once per unit changes no bit and
// lets the weight loops run over whole rows.

struct UnitGain {
    double Gain = 0;
    double ThresholdStep = 0;   // +G or -G
};

// Also replaces a Value output unit's ErrorTerm by its delta.
UnitGain OutputGain(UnitRecord& unit, double eta)
{
    const double a = unit.Activity;
    if (unit.UnitType == UnitKind::IntDev) {
        const double d = (1 - a) * a;
        const double g = eta * d * unit.ErrorTerm;
        return {g, g};
    }
    const double x = unit.NetInput - unit.Threshold;
    const double d = x * (-2 * Pi()) * a;
    const double delta = d * unit.ErrorTerm - x * unit.Target;
    unit.ErrorTerm = delta;
    const double g = eta * delta;
    return {g, -g};
}

UnitGain HiddenGain(const UnitRecord& unit, double eta)
{
    const double a = unit.Activity;
    if (unit.UnitType == UnitKind::IntDev) {
        const double d = (1 - a) * a;
        const double g = eta * d * unit.ErrorTerm;
        return {g, g};
    }
    const double x = unit.NetInput - unit.Threshold;
    const double d = x * (-2 * Pi()) * a;
    const double delta = d * unit.ErrorTerm;
    const double g = eta * delta;
    return {g, -g};
}

// Adds G x a to every weight of column `unit` (the weights into one unit),
// sending units 1..senders; returns the first sender whose weight is no longer
// finite, 0 when all are.
int TrainColumn(Array2D<double>& weights, int unit, int senders, double gain, const Layer& sendingLayer)
{
    int firstBad = 0;
    for (int s = 1; s <= senders; ++s) {
        double& w = weights(s, unit);
        w += gain * sendingLayer[s].Activity;
        if (firstBad == 0 && NotFinite(w)) firstBad = s;
    }
    return firstBad;
}

MaybeFault StepThreshold(UnitRecord& unit, const UnitGain& step, bool frozen, const char* operation,
                         FaultLayer layer, int n)
{
    if (frozen) return {};
    unit.Threshold += step.ThresholdStep;
    if (NotFinite(unit.Threshold)) return MakeFault(unit.Threshold, operation, layer, n);
    return {};
}

// One of the engine's working rows, sized for units 1..units; its contents
// persist between calls and its lanes past the last unit stay zero.
double* WorkRow(Array2D<double>& row, int units)
{
    if (row.LastColumn() != units) row.Dimension(0, units);
    return row.Row(0);
}

}   // namespace

// ---------------------------------------------------------------- faults

std::string ArithmeticFault::Describe() const
{
    std::string text;
    switch (Kind) {
    case FaultKind::Overflow:
        text = "Overflow";
        break;
    case FaultKind::DivisionByZero:
        text = "Division by zero";
        break;
    case FaultKind::InvalidOperation:
        text = "Invalid floating-point operation";
        break;
    }
    text += " in ";
    text += Operation;
    switch (Layer) {
    case FaultLayer::Input:
        text += " at input unit " + std::to_string(Unit);
        break;
    case FaultLayer::Hidden:
        text += " at hidden unit " + std::to_string(Unit);
        break;
    case FaultLayer::Output:
        text += " at output unit " + std::to_string(Unit);
        break;
    case FaultLayer::None:
        break;
    }
    if (Pattern > 0) text += " (pattern " + std::to_string(Pattern) + ")";
    return text + ".";
}

// ---------------------------------------------------------------- activation functions

double Logistic(double x) { return 1.0 / (1.0 + kernels::Exp(-x)); }

double Gaussian(double x) { return kernels::Exp(-Pi() * x * x); }

MaybeFault ActivateUnit(NetworkState& state, std::string_view layer, int unit)
{
    if (layer == "Out") return ActivateRecord(state.OutputUnits[unit], FaultLayer::Output, unit);
    if (layer == "Hid") return ActivateRecord(state.HiddenUnits[unit], FaultLayer::Hidden, unit);
    return {};
}

// ---------------------------------------------------------------- forward pass

namespace {

double* GatherThresholds(Array2D<double>& row, const Layer& units, int count)
{
    double* threshold = WorkRow(row, count);
    for (int n = 1; n <= count; ++n) threshold[n] = units[n].Threshold;
    return threshold;
}

// ActivateBlock over units 1..count. Returns false when a value may have
// stopped being finite.
bool ActivateBlocks(UnitKind kind, int count, const double* net, const double* threshold, double* activity)
{
    kernels::Vec probe{};
    for (int first = 1; first <= count; first += VectorWidth) {
        const kernels::Vec sum = kernels::Load(net + first);
        const kernels::Vec theta = kernels::Load(threshold + first);
        kernels::Store(activity + first, blocks::ActivateBlock(kind, sum, theta, probe));
    }
    return kernels::AllFinite(probe);
}

// Sets NetInput and Activity of units 1..count from the sums in net, a block of
// units at a time when they share one kind; activities also go to `activity`.
// Units of mixed kinds, and any value that stops being finite, go unit by unit
// so that a fault names the first unit where the rules meet it.
MaybeFault ActivateLayer(Layer& units, int count, const double* net, double* activity,
                         Array2D<double>& thresholdRow, FaultLayer layer)
{
    // A few units are quicker one at a time: the block form only pays off
    // when it has lanes to fill.
    const UnitKind kind = count >= VectorWidth / 2 ? blocks::LayerKind(units, count) : UnitKind::None;
    if (kind != UnitKind::None) {
        const double* threshold = GatherThresholds(thresholdRow, units, count);
        if (ActivateBlocks(kind, count, net, threshold, activity)) {
            for (int n = 1; n <= count; ++n) {
                units[n].NetInput = net[n];
                units[n].Activity = activity[n];
            }
            return {};
        }
    }
    for (int n = 1; n <= count; ++n) {
        UnitRecord& unit = units[n];
        unit.NetInput = net[n];
        if (NotFinite(net[n])) return MakeFault(net[n], "PresentPattern", layer, n);
        if (auto fault = ActivateRecord(unit, layer, n)) return fault;
        activity[n] = unit.Activity;
    }
    return {};
}

// Steps after the hidden net inputs of pattern p have been summed into hnet:
// the hidden activities, the output net inputs (hidden contributions, then the
// direct ones), the output activities and their errors.
MaybeFault FinishPresentation(NetworkState& state, int p, const double* hnet)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    EngineWorkspace& work = state.Workspace;

    double* hiddenActivity = WorkRow(work.HiddenActivity, numHidden);
    if (auto fault = ActivateLayer(state.HiddenUnits, numHidden, hnet, hiddenActivity, work.HiddenThreshold,
                                   FaultLayer::Hidden))
        return fault;

    double* onet = WorkRow(work.OutputNet, numOutputs);
    kernels::ZeroBlocks(onet + 1, BlocksFor(numOutputs));
    kernels::AccumulateNetInputs(onet, hiddenActivity, numHidden, state.HiddenOutputWeights);
    if (state.DirectConnections)
        kernels::AccumulateNetInputs(onet, state.InputPatterns.Row(p), numInputs, state.InputOutputWeights);

    double* outputActivity = WorkRow(work.OutputActivity, numOutputs);
    if (auto fault = ActivateLayer(state.OutputUnits, numOutputs, onet, outputActivity, work.OutputThreshold,
                                   FaultLayer::Output))
        return fault;
    const double* desired = state.DesiredOutputs.Row(p);
    for (int k = 1; k <= numOutputs; ++k) {
        UnitRecord& unit = state.OutputUnits[k];
        unit.Target = desired[k];
        unit.ErrorTerm = unit.Target - unit.Activity;
    }
    return {};
}

void SetInputActivities(NetworkState& state, int p)
{
    const double* input = state.InputPatterns.Row(p);
    for (int i = 1; i <= state.NumInputs; ++i) state.InputUnits[i].Activity = input[i];
    for (int k = 1; k <= state.NumOutputs; ++k) state.OutputUnits[k].NetInput = 0;
}

void CheckShapes(const NetworkState& state)
{
    assert(state.InputHiddenWeights.LastRow() == state.NumInputs);
    assert(state.InputHiddenWeights.LastColumn() == state.NumHidden);
    assert(state.HiddenOutputWeights.LastRow() == state.NumHidden);
    assert(state.HiddenOutputWeights.LastColumn() == state.NumOutputs);
    assert(!state.DirectConnections
           || (state.InputOutputWeights.LastRow() == state.NumInputs
               && state.InputOutputWeights.LastColumn() == state.NumOutputs));
    (void)state;
}

}   // namespace

namespace {

// Networks with a handful of weights spend more on setting up blocks than on
// arithmetic; they learn through the rules' own loops instead (same bits).
bool IsSmall(const NetworkState& state)
{
    const int weights = (state.NumInputs + 1) * state.NumHidden + (state.NumHidden + 1) * state.NumOutputs
        + (state.DirectConnections ? state.NumInputs * state.NumOutputs : 0);
    return weights <= SmallNetworkWeights;
}

}   // namespace

MaybeFault PresentPattern(NetworkState& state, int p)
{
    CheckShapes(state);
    if (IsOneBlock(state)) {
        const blocks::LayerKinds kinds = blocks::KindsOf(state);
        if (kinds.Uniform() && PresentOneBlock(state, p, kinds)) return {};
    }
    SetInputActivities(state, p);
    // Net inputs are summed sending unit by sending unit across whole blocks of
    // receiving units, so each sum keeps the rules' order.
    double* hnet = WorkRow(state.Workspace.HiddenNet, state.NumHidden);
    kernels::ZeroBlocks(hnet + 1, BlocksFor(state.NumHidden));
    kernels::AccumulateNetInputs(hnet, state.InputPatterns.Row(p), state.NumInputs, state.InputHiddenWeights);
    return FinishPresentation(state, p, hnet);
}

double PatternSSE(const NetworkState& state)
{
    double sum = 0;
    for (int k = 1; k <= state.NumOutputs; ++k) {
        const double e = state.OutputUnits[k].ErrorTerm;
        sum += e * e;
    }
    return sum;
}

int PatternHits(const NetworkState& state)
{
    int hits = 0;
    for (int k = 1; k <= state.NumOutputs; ++k) {
        const double e = state.OutputUnits[k].ErrorTerm;
        if (e * e < state.HitCriterion) ++hits;
    }
    return hits;
}

// ---------------------------------------------------------------- learning, unit by unit

MaybeFault TrainOutputUnit(NetworkState& state, int k)
{
    UnitRecord& unit = state.OutputUnits[k];
    if (unit.UnitType == UnitKind::None) return {};
    const UnitGain step = OutputGain(unit, state.LearningRate);
    const char* operation = "TrainOutputUnit";
    if (NotFinite(unit.ErrorTerm)) return MakeFault(unit.ErrorTerm, operation, FaultLayer::Output, k);
    if (NotFinite(step.Gain)) return MakeFault(step.Gain, operation, FaultLayer::Output, k);
    if (TrainColumn(state.HiddenOutputWeights, k, state.NumHidden, step.Gain, state.HiddenUnits) != 0)
        return ArithmeticFault{FaultKind::Overflow, operation, FaultLayer::Output, k, 0};
    if (state.DirectConnections
        && TrainColumn(state.InputOutputWeights, k, state.NumInputs, step.Gain, state.InputUnits) != 0)
        return ArithmeticFault{FaultKind::Overflow, operation, FaultLayer::Output, k, 0};
    return StepThreshold(unit, step, state.FreezeThresholds, operation, FaultLayer::Output, k);
}

void ClearHiddenErrors(NetworkState& state)
{
    for (int j = 1; j <= state.NumHidden; ++j) state.HiddenUnits[j].ErrorTerm = 0;
}

MaybeFault BackpropagateErrors(NetworkState& state)
{
    for (int j = 1; j <= state.NumHidden; ++j) {
        UnitRecord& hidden = state.HiddenUnits[j];
        const double* w = state.HiddenOutputWeights.Row(j);
        for (int k = 1; k <= state.NumOutputs; ++k) hidden.ErrorTerm += w[k] * state.OutputUnits[k].ErrorTerm;
        if (NotFinite(hidden.ErrorTerm))
            return MakeFault(hidden.ErrorTerm, "BackpropagateErrors", FaultLayer::Hidden, j);
    }
    return {};
}

MaybeFault TrainHiddenUnit(NetworkState& state, int j)
{
    UnitRecord& unit = state.HiddenUnits[j];
    if (unit.UnitType == UnitKind::None) return {};
    const UnitGain step = HiddenGain(unit, state.LearningRate);
    const char* operation = "TrainHiddenUnit";
    if (NotFinite(step.Gain)) return MakeFault(step.Gain, operation, FaultLayer::Hidden, j);
    if (TrainColumn(state.InputHiddenWeights, j, state.NumInputs, step.Gain, state.InputUnits) != 0)
        return ArithmeticFault{FaultKind::Overflow, operation, FaultLayer::Hidden, j, 0};
    return StepThreshold(unit, step, state.FreezeThresholds, operation, FaultLayer::Hidden, j);
}

namespace {

[[gnu::flatten]] MaybeFault TrainPatternUnitByUnit(NetworkState& state)
{
    for (int k = 1; k <= state.NumOutputs; ++k)
        if (auto fault = TrainOutputUnit(state, k)) return fault;
    ClearHiddenErrors(state);
    if (auto fault = BackpropagateErrors(state)) return fault;
    for (int j = 1; j <= state.NumHidden; ++j)
        if (auto fault = TrainHiddenUnit(state, j)) return fault;
    return {};
}

// First receiving unit (in increasing order) with a weight from any sending
// unit that is no longer finite; 0 when there is none.
int FirstUnitWithBadWeight(const Array2D<double>& weights, int senders, int receivers)
{
    for (int r = 1; r <= receivers; ++r)
        for (int s = 1; s <= senders; ++s)
            if (NotFinite(weights(s, r))) return r;
    return 0;
}

// Names the unit where a row-wise learning step met a value that is no longer
// finite, looking in the order in which the rules visit the units; nothing
// when every value is finite after all (the kernels' check only says where to
// look).
MaybeFault LocateOutputFault(const NetworkState& state)
{
    const int fromHidden =
        FirstUnitWithBadWeight(state.HiddenOutputWeights, state.NumHidden, state.NumOutputs);
    const int direct = state.DirectConnections
        ? FirstUnitWithBadWeight(state.InputOutputWeights, state.NumInputs, state.NumOutputs)
        : 0;
    int k = fromHidden == 0 ? direct : direct == 0 ? fromHidden : std::min(fromHidden, direct);
    if (k != 0) return ArithmeticFault{FaultKind::Overflow, "TrainOutputUnit", FaultLayer::Output, k, 0};
    for (int j = 1; j <= state.NumHidden; ++j)
        if (NotFinite(state.HiddenUnits[j].ErrorTerm))
            return MakeFault(state.HiddenUnits[j].ErrorTerm, "BackpropagateErrors", FaultLayer::Hidden, j);
    for (k = 1; k <= state.NumOutputs; ++k)
        if (NotFinite(state.OutputUnits[k].Threshold))
            return MakeFault(state.OutputUnits[k].Threshold, "TrainOutputUnit", FaultLayer::Output, k);
    return {};
}

MaybeFault LocateHiddenFault(const NetworkState& state)
{
    if (const int j = FirstUnitWithBadWeight(state.InputHiddenWeights, state.NumInputs, state.NumHidden))
        return ArithmeticFault{FaultKind::Overflow, "TrainHiddenUnit", FaultLayer::Hidden, j, 0};
    for (int j = 1; j <= state.NumHidden; ++j)
        if (NotFinite(state.HiddenUnits[j].Threshold))
            return MakeFault(state.HiddenUnits[j].Threshold, "TrainHiddenUnit", FaultLayer::Hidden, j);
    return {};
}

// The first output unit whose error or gain is not finite as TrainOutputUnit
// forms them; the units themselves are left as they are.
MaybeFault FirstOutputGainFault(const NetworkState& state)
{
    for (int k = 1; k <= state.NumOutputs; ++k) {
        UnitRecord unit = state.OutputUnits[k];   // OutputGain changes a Value unit's ErrorTerm
        const UnitGain step = OutputGain(unit, state.LearningRate);
        if (NotFinite(unit.ErrorTerm))
            return MakeFault(unit.ErrorTerm, "TrainOutputUnit", FaultLayer::Output, k);
        if (NotFinite(step.Gain)) return MakeFault(step.Gain, "TrainOutputUnit", FaultLayer::Output, k);
    }
    return {};
}

// The gains of the output units into gain(k) and their errors (a Value unit's
// delta, which also becomes its ErrorTerm) into error(k), a block at a time.
// Nothing changes when an error or a gain is not finite; the fault names the
// first unit that has one.
MaybeFault OutputGainsByBlocks(NetworkState& state, UnitKind kind, double* gain, double* error)
{
    Layer& units = state.OutputUnits;
    const int count = state.NumOutputs;
    kernels::Vec probe{};
    for (int first = 1; first <= count; first += VectorWidth) {
        const int n = std::min(VectorWidth, count - first + 1);
        kernels::Vec e = blocks::UnitField(units, first, n, &UnitRecord::ErrorTerm);
        const blocks::BlockGain step = blocks::OutputGains(units, first, n, kind, state.LearningRate, e);
        probe += e + step.Gain;
        kernels::Store(gain + first, step.Gain);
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
    kernels::Vec probe{};
    for (int first = 1; first <= numHidden; first += VectorWidth) {
        const int rows = std::min(VectorWidth, numHidden - first + 1);
        // Turning blocks of products pays off only with enough rows and columns.
        if (rows < VectorWidth / 2 || numOutputs < VectorWidth / 2) {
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
    for (int j = 1; j <= numHidden; ++j) state.HiddenUnits[j].ErrorTerm = sums[j];
    return kernels::AllFinite(probe);
}

// The gains of the hidden units from their back-propagated sums into gain(j),
// a block at a time. Nothing changes when a gain is not finite; the fault
// names the first unit that has one.
MaybeFault HiddenGainsByBlocks(const NetworkState& state, UnitKind kind, const double* sums, double* gain)
{
    const Layer& units = state.HiddenUnits;
    const int count = state.NumHidden;
    kernels::Vec probe{};
    for (int first = 1; first <= count; first += VectorWidth) {
        const int n = std::min(VectorWidth, count - first + 1);
        const blocks::BlockGain step =
            blocks::HiddenGains(units, first, n, kind, state.LearningRate, kernels::Load(sums + first));
        probe += step.Gain;
        kernels::Store(gain + first, step.Gain);
    }
    if (!kernels::AllFinite(probe))
        for (int j = 1; j <= count; ++j)
            if (const UnitGain step = HiddenGain(units[j], state.LearningRate); NotFinite(step.Gain))
                return MakeFault(step.Gain, "TrainHiddenUnit", FaultLayer::Hidden, j);
    return {};
}

// theta += G for integration devices, theta -= G for value units, for units
// 1..count of one kind, a block at a time. Returns false when a threshold may
// not be finite.
bool StepThresholdsByBlocks(Layer& units, int count, UnitKind kind, const double* gain)
{
    kernels::Vec probe{};
    for (int first = 1; first <= count; first += VectorWidth) {
        const int n = std::min(VectorWidth, count - first + 1);
        const kernels::Vec g = kernels::Load(gain + first);
        const kernels::Vec theta =
            blocks::UnitField(units, first, n, &UnitRecord::Threshold) + (kind == UnitKind::IntDev ? g : -g);
        probe += theta;
        blocks::SetUnitField(units, first, n, &UnitRecord::Threshold, theta);
    }
    return kernels::AllFinite(probe);
}

// The same step as TrainPatternUnitByUnit for hidden and output layers of one
// unit kind each, whole weight arrays and blocks of units at a time: every
// weight and threshold gets exactly the value the unit-by-unit rules give it,
// only independent weights are visited in another order. Should a value stop
// being finite, the fault names the unit where the rules would meet it; the
// other weights of the same array may then already have been changed.
//
// With nextInput given, the change of the input-to-hidden weights also sums
// the next pattern's hidden net inputs into nextNet from the changed weights.
MaybeFault TrainPatternByRows(NetworkState& state, blocks::LayerKinds kinds,
                              const double* nextInput = nullptr, double* nextNet = nullptr)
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
    finite = nextInput != nullptr
        ? kernels::TrainWeightRows(state.InputHiddenWeights, numInputs, inputActivity, hiddenGain, nextInput,
                                   nextNet)
        : kernels::TrainWeightRows(state.InputHiddenWeights, numInputs, inputActivity, hiddenGain);
    if (!state.FreezeThresholds)
        finite = StepThresholdsByBlocks(state.HiddenUnits, numHidden, kinds.Hidden, hiddenGain) && finite;
    if (!finite) return LocateHiddenFault(state);
    return {};
}

}   // namespace

MaybeFault TrainPattern(NetworkState& state)
{
    CheckShapes(state);
    // The quick paths need one unit kind per layer: units of mixed kinds or
    // without a type learn through the rules' own loops.
    const blocks::LayerKinds kinds = blocks::KindsOf(state);
    if (!kinds.Uniform()) return TrainPatternUnitByUnit(state);
    if (IsOneBlock(state)) return TrainOneBlock(state, kinds) ? MaybeFault{} : TrainPatternUnitByUnit(state);
    if (IsSmall(state)) return TrainPatternUnitByUnit(state);
    return TrainPatternByRows(state, kinds);
}

// ---------------------------------------------------------------- starting weights and order

void SetLayerUnitType(NetworkState& state, std::string_view unitTypeKey, std::string_view layer)
{
    Layer* units = layer == "Out" ? &state.OutputUnits : layer == "Hidden" ? &state.HiddenUnits : nullptr;
    if (units == nullptr) return;
    const UnitKind kind = UnitKindFromKey(unitTypeKey);
    for (std::size_t n = 1; n < units->size(); ++n) (*units)[n].UnitType = kind;
}

double RandomStart(NetworkState& state, double upper, double lower, std::string_view signRule)
{
    const double r = state.Random.Next();
    double v = (upper - lower) * r + lower;
    if (signRule == "Both") {
        const double r1 = state.Random.Next();
        const double r2 = state.Random.Next();
        const auto a = static_cast<int>(std::floor(r1 * 1000 + 1));
        const auto b = static_cast<int>(std::floor(r2 * 1000 + 1));
        if (a > b) v = -v;
    } else if (signRule == "Neg") {
        if (v > 0) v = -v;
    } else if (signRule == "Pos") {
        if (v < 0) v = -v;
    }
    return v;
}

namespace {

void RandomizeArray(NetworkState& state, Array2D<double>& weights, int senders, int receivers)
{
    for (int s = 1; s <= senders; ++s)
        for (int r = 1; r <= receivers; ++r)
            weights(s, r) = RandomStart(state, state.MaxStartWeight, state.MinStartWeight, state.WeightSign);
}

void RandomizeLayerThresholds(NetworkState& state, Layer& units, int count)
{
    for (int n = 1; n <= count; ++n)
        units[n].Threshold = RandomStart(state, state.MaxStartBias, state.MinStartBias, state.BiasSign);
}

}   // namespace

void RandomizeWeights(NetworkState& state)
{
    state.Random.SeedFromClock();
    RandomizeArray(state, state.InputHiddenWeights, state.NumInputs, state.NumHidden);
    RandomizeArray(state, state.HiddenOutputWeights, state.NumHidden, state.NumOutputs);
    if (state.DirectConnections)
        RandomizeArray(state, state.InputOutputWeights, state.NumInputs, state.NumOutputs);
}

void RandomizeThresholds(NetworkState& state)
{
    RandomizeLayerThresholds(state, state.OutputUnits, state.NumOutputs);
    RandomizeLayerThresholds(state, state.HiddenUnits, state.NumHidden);
}

void SetPatternOrder(NetworkState& state)
{
    // The sequence continues from the last seed instead of re-seeding from the
    // clock every epoch (see RandomGenerator.h).
    const int n = state.NumPatterns;
    auto& order = state.PatternOrder;
    for (int i = 1; i <= n; ++i) order[i] = static_cast<std::int16_t>(i);
    if (!state.RandomizeOrder) return;
    for (int j = 1; j <= n - 1; ++j) {
        const double r = state.Random.Next();
        const auto m = static_cast<int>(std::floor(r * (n - j + 1) + j));
        std::swap(order[m], order[j]);
    }
}

LayerKeys UnitTypesOfNetwork(std::string_view networkType)
{
    if (networkType == "IntDev") return {"IntDev", "IntDev"};
    if (networkType == "Value") return {"Value", "Value"};
    if (networkType == "Hybrid1") return {"Value", "IntDev"};
    if (networkType == "Hybrid2") return {"IntDev", "Value"};
    return {};
}

// ---------------------------------------------------------------- epochs

MaybeFault TrainEpoch(NetworkState& state)
{
    SetPatternOrder(state);
    const int numPatterns = state.NumPatterns;
    if (numPatterns == 0) return {};
    CheckShapes(state);
    // Learning a pattern and presenting the next one share the sweep over the
    // input-to-hidden weights when the network learns by rows (networks of one
    // block per layer have a quicker step of their own).
    const blocks::LayerKinds kinds = blocks::KindsOf(state);
    const bool fused = state.NumHidden > 0 && kinds.Uniform() && !IsSmall(state) && !IsOneBlock(state);
    const auto& order = state.PatternOrder;

    int p = order[1];
    MaybeFault fault = PresentPattern(state, p);
    for (int slot = 1; !fault; ++slot) {
        const bool last = slot == numPatterns;
        if (fused && !last) {
            const int next = order[slot + 1];
            double* nextNet = WorkRow(state.Workspace.NextHiddenNet, state.NumHidden);
            kernels::ZeroBlocks(nextNet + 1, BlocksFor(state.NumHidden));
            fault = TrainPatternByRows(state, kinds, state.InputPatterns.Row(next), nextNet);
            if (fault) break;
            p = next;
            SetInputActivities(state, p);
            fault = FinishPresentation(state, p, nextNet);
            continue;
        }
        fault = TrainPattern(state);
        if (fault || last) break;
        p = order[slot + 1];
        fault = PresentPattern(state, p);
    }
    if (fault) fault->Pattern = p;
    return fault;
}

namespace {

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

// Presents patterns first..first+count-1 without touching the unit records
// and adds their hits and squared errors in file order. Returns false, with
// hits and sse untouched, when a value stopped being finite.
bool MeasureTogether(NetworkState& state, int first, int count, const MeasureRows& rows, UnitKind hiddenKind,
                     UnitKind outputKind, const double* hiddenThreshold, const double* outputThreshold,
                     int& hits, double& sse)
{
    const double* input[MeasuredTogether];
    for (int b = 0; b < count; ++b) {
        input[b] = state.InputPatterns.Row(first + b);
        kernels::ZeroBlocks(rows.HiddenNet[b] + 1, BlocksFor(state.NumHidden));
        kernels::ZeroBlocks(rows.OutputNet[b] + 1, BlocksFor(state.NumOutputs));
    }
    kernels::AccumulateNetInputsOfPatterns(rows.HiddenNet, input, count, state.NumInputs,
                                           state.InputHiddenWeights);
    for (int b = 0; b < count; ++b)
        if (!ActivateBlocks(hiddenKind, state.NumHidden, rows.HiddenNet[b], hiddenThreshold,
                            rows.HiddenActivity[b]))
            return false;
    kernels::AccumulateNetInputsOfPatterns(rows.OutputNet, rows.HiddenActivity, count, state.NumHidden,
                                           state.HiddenOutputWeights);
    if (state.DirectConnections)
        kernels::AccumulateNetInputsOfPatterns(rows.OutputNet, input, count, state.NumInputs,
                                               state.InputOutputWeights);
    int batchHits = 0;
    double batchSSE = sse;
    for (int b = 0; b < count; ++b) {
        if (!ActivateBlocks(outputKind, state.NumOutputs, rows.OutputNet[b], outputThreshold,
                            rows.OutputActivity[b]))
            return false;
        const double* desired = state.DesiredOutputs.Row(first + b);
        double patternSSE = 0;
        for (int k = 1; k <= state.NumOutputs; ++k) {
            const double error = desired[k] - rows.OutputActivity[b][k];
            patternSSE += error * error;
            if (error * error < state.HitCriterion) ++batchHits;
        }
        batchSSE += patternSSE;
    }
    if (NotFinite(batchSSE)) return false;
    hits += batchHits;
    sse = batchSSE;
    return true;
}

MaybeFault MeasureOneByOne(NetworkState& state, int first, int& hits, double& sse)
{
    for (int p = first; p <= state.NumPatterns; ++p) {
        if (auto fault = PresentPattern(state, p)) {
            fault->Pattern = p;
            return fault;
        }
        hits += PatternHits(state);
        sse += PatternSSE(state);
        if (NotFinite(sse)) {
            MaybeFault fault = MakeFault(sse, "MeasureNetwork", FaultLayer::None, 0);
            fault->Pattern = p;
            return fault;
        }
    }
    return {};
}

}   // namespace

MaybeFault MeasureNetwork(NetworkState& state)
{
    CheckShapes(state);
    int hits = 0;
    double sse = 0;
    int next = 1;
    const blocks::LayerKinds kinds = blocks::KindsOf(state);
    if (kinds.Uniform() && state.NumPatterns > 1) {
        EngineWorkspace& work = state.Workspace;
        for (Array2D<double>* rows : {&work.MeasureHiddenNet, &work.MeasureHiddenActivity})
            if (rows->LastRow() != MeasuredTogether - 1 || rows->LastColumn() != state.NumHidden)
                rows->Dimension(MeasuredTogether - 1, state.NumHidden);
        for (Array2D<double>* rows : {&work.MeasureOutputNet, &work.MeasureOutputActivity})
            if (rows->LastRow() != MeasuredTogether - 1 || rows->LastColumn() != state.NumOutputs)
                rows->Dimension(MeasuredTogether - 1, state.NumOutputs);
        MeasureRows rows;
        for (int b = 0; b < MeasuredTogether; ++b) {
            rows.HiddenNet[b] = work.MeasureHiddenNet.Row(b);
            rows.HiddenActivity[b] = work.MeasureHiddenActivity.Row(b);
            rows.OutputNet[b] = work.MeasureOutputNet.Row(b);
            rows.OutputActivity[b] = work.MeasureOutputActivity.Row(b);
        }
        const double* hiddenThreshold =
            GatherThresholds(work.HiddenThreshold, state.HiddenUnits, state.NumHidden);
        const double* outputThreshold =
            GatherThresholds(work.OutputThreshold, state.OutputUnits, state.NumOutputs);
        // The last pattern goes through PresentPattern below, so the units are
        // left holding it as the rules leave them.
        while (next < state.NumPatterns) {
            const int count = std::min(MeasuredTogether, state.NumPatterns - next);
            if (!MeasureTogether(state, next, count, rows, kinds.Hidden, kinds.Output, hiddenThreshold,
                                 outputThreshold, hits, sse))
                break;   // one by one from here, so a fault names its unit and pattern
            next += count;
        }
    }
    if (auto fault = MeasureOneByOne(state, next, hits, sse)) return fault;
    state.HitCount = static_cast<std::int16_t>(hits);
    state.TotalSSE = sse;
    return {};
}

MaybeFault MeasureResponses(NetworkState& state)
{
    int hits = 0;
    double sse = 0;
    for (int p = 1; p <= state.NumPatterns; ++p) {
        if (auto fault = PresentPattern(state, p)) {
            fault->Pattern = p;
            return fault;
        }
        hits += PatternHits(state);
        sse += PatternSSE(state);
        for (int k = 1; k <= state.NumOutputs; ++k)
            state.OutputResponses(p, k) = state.OutputUnits[k].Activity;
        for (int j = 1; j <= state.NumHidden; ++j)
            state.HiddenResponses(p, j) = state.HiddenUnits[j].Activity;
    }
    state.HitCount = static_cast<std::int16_t>(hits);
    state.TotalSSE = sse;
    return {};
}

}   // namespace tolvane
