// The learning rules: the output units' and hidden units' steps, the
// back-propagated errors, and the whole step for the pattern last presented.

#include "EngineInternals.h"
#include "KernelSet.h"
#include "PublicStuff.h"

#include <algorithm>

namespace tolvane {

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

namespace {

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

// First receiving unit (in increasing order) with a weight from any sending
// unit that is no longer finite; 0 when there is none.
int FirstUnitWithBadWeight(const Array2D<double>& weights, int senders, int receivers)
{
    for (int r = 1; r <= receivers; ++r)
        for (int s = 1; s <= senders; ++s)
            if (NotFinite(weights(s, r))) return r;
    return 0;
}

}   // namespace

// ---------------------------------------------------------------- unit by unit

MaybeFault TrainOutputUnit(NetworkState& state, int k)
{
    if (auto fault = ShapeFault(state, "TrainOutputUnit")) return fault;
    if (k < 1 || k > state.NumOutputs) return NoSuchUnit("TrainOutputUnit", FaultLayer::Output, k);
    MarkNetworkChanged(state);
    return TrainOutputUnitUnchecked(state, k);
}

MaybeFault TrainOutputUnitUnchecked(NetworkState& state, int k)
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
    const int hidden = std::min(state.NumHidden, static_cast<int>(state.HiddenUnits.size()) - 1);
    for (int j = 1; j <= hidden; ++j) state.HiddenUnits[j].ErrorTerm = 0;
}

MaybeFault BackpropagateErrors(NetworkState& state)
{
    if (auto fault = ShapeFault(state, "BackpropagateErrors")) return fault;
    return BackpropagateErrorsUnchecked(state);
}

MaybeFault BackpropagateErrorsUnchecked(NetworkState& state)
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
    if (auto fault = ShapeFault(state, "TrainHiddenUnit")) return fault;
    if (j < 1 || j > state.NumHidden) return NoSuchUnit("TrainHiddenUnit", FaultLayer::Hidden, j);
    MarkNetworkChanged(state);
    return TrainHiddenUnitUnchecked(state, j);
}

MaybeFault TrainHiddenUnitUnchecked(NetworkState& state, int j)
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

[[gnu::flatten]] MaybeFault TrainPatternUnitByUnit(NetworkState& state)
{
    for (int k = 1; k <= state.NumOutputs; ++k)
        if (auto fault = TrainOutputUnitUnchecked(state, k)) return fault;
    ClearHiddenErrors(state);
    if (auto fault = BackpropagateErrorsUnchecked(state)) return fault;
    for (int j = 1; j <= state.NumHidden; ++j)
        if (auto fault = TrainHiddenUnitUnchecked(state, j)) return fault;
    return {};
}

// ---------------------------------------------------------------- locating faults of the fast paths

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

MaybeFault FirstHiddenGainFault(const NetworkState& state)
{
    for (int j = 1; j <= state.NumHidden; ++j)
        if (const UnitGain step = HiddenGain(state.HiddenUnits[j], state.LearningRate); NotFinite(step.Gain))
            return MakeFault(step.Gain, "TrainHiddenUnit", FaultLayer::Hidden, j);
    return {};
}

// ---------------------------------------------------------------- the whole step

namespace {

// The learning step itself, by the path the network takes.
[[gnu::always_inline]] inline MaybeFault Train(NetworkState& state)
{
    const FastPath path = ChooseFastPath(state);
    switch (path.Way) {
    case Route::OneBlock:
        if (path.Kernels->TrainOneBlock(state, path.Kinds)) return {};
        return TrainPatternUnitByUnit(state);
    case Route::Rows: {
        const int next = PatternToSumAhead(state);
        MaybeFault fault = path.Kernels->TrainByRows(state, path.Kinds, next);
        RememberSummedAhead(state, fault ? 0 : next);
        return fault;
    }
    case Route::UnitByUnit:
    case Route::Small:
        break;
    }
    return TrainPatternUnitByUnit(state);
}

}   // namespace

MaybeFault TrainPattern(NetworkState& state)
{
    if (!ShapesAsChecked(state)) [[unlikely]]
        if (auto fault = CheckShapesAfresh(state, "TrainPattern")) return fault;
    MarkNetworkChanged(state);
    return Train(state);
}

MaybeFault TrainPatternUnchecked(NetworkState& state) { return Train(state); }

}   // namespace tolvane
