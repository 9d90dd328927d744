// The learning rules: the output units' and hidden units' steps, the
// back-propagated errors, and the whole step for the pattern last presented.

#include "Learning.h"

#include "KernelDispatch.h"
#include "ShapeCheck.h"
#include "UnitRules.h"

#include <algorithm>

namespace tolvane {

namespace {

// Adds G x a to every weight of column `unit` (the weights into one unit),
// sending units 1..senders; returns the first sender whose weight is no longer
// finite, 0 when all are.
int TrainColumn(Array2D<double>& weights, int unit, int senders, double gain, const Layer& sendingLayer)
{
    // A bad weight does not stop the loop: the remaining senders still take their step, and only
    // the first bad index is kept. With gain 0.1, activities 1 and 0.5 and both weights 0.2, the
    // column becomes 0.3 and 0.25 and the result is 0.
    int firstBad = 0;
    for (int s = 1; s <= senders; ++s) {
        double& w = weights(s, unit);
        w += gain * sendingLayer[s].Activity;
        if (firstBad == 0 && NotFinite(w)) firstBad = s;
    }
    return firstBad;
}

MaybeFault StepThreshold(UnitRecord& unit, const rules::Gain<double>& step, bool frozen,
                         const char* operation, FaultLayer layer, int n)
{
    // Frozen thresholds skip only this last part of a unit's step; its weights have already moved
    // by then.
    if (frozen) return {};
    unit.Threshold += step.ThresholdStep;
    if (NotFinite(unit.Threshold)) return MakeFault(unit.Threshold, operation, layer, n);
    return {};
}

// The unit-by-unit steps without their checks.

MaybeFault TrainOutputUnitUnchecked(NetworkState& state, int k)
{
    UnitRecord& unit = state.OutputUnits[k];
    // A unit without a kind learns nothing, but its ErrorTerm stays as it is and still enters the
    // hidden errors.
    if (unit.UnitType == UnitKind::None) return {};
    const rules::Gain<double> step =
        rules::OutputGain(unit.UnitType, rules::FieldsOf{unit}, state.LearningRate, unit.ErrorTerm);
    const char* operation = "TrainOutputUnit";
    // Both values are checked before any weight moves. ErrorTerm matters beyond this unit, because
    // the back-propagation multiplies it into every hidden error.
    if (NotFinite(unit.ErrorTerm)) return MakeFault(unit.ErrorTerm, operation, FaultLayer::Output, k);
    if (NotFinite(step.Step)) return MakeFault(step.Step, operation, FaultLayer::Output, k);
    // The column has already been stepped when this fault is returned; nothing is rolled back.
    if (TrainColumn(state.HiddenOutputWeights, k, state.NumHidden, step.Step, state.HiddenUnits) != 0)
        return ArithmeticFault{FaultKind::Overflow, operation, FaultLayer::Output, k, 0};
    if (state.DirectConnections
        && TrainColumn(state.InputOutputWeights, k, state.NumInputs, step.Step, state.InputUnits) != 0)
        return ArithmeticFault{FaultKind::Overflow, operation, FaultLayer::Output, k, 0};
    return StepThreshold(unit, step, state.FreezeThresholds, operation, FaultLayer::Output, k);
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

MaybeFault TrainHiddenUnitUnchecked(NetworkState& state, int j)
{
    UnitRecord& unit = state.HiddenUnits[j];
    if (unit.UnitType == UnitKind::None) return {};
    const rules::Gain<double> step =
        rules::HiddenGain(unit.UnitType, rules::FieldsOf{unit}, state.LearningRate, unit.ErrorTerm);
    const char* operation = "TrainHiddenUnit";
    if (NotFinite(step.Step)) return MakeFault(step.Step, operation, FaultLayer::Hidden, j);
    if (TrainColumn(state.InputHiddenWeights, j, state.NumInputs, step.Step, state.InputUnits) != 0)
        return ArithmeticFault{FaultKind::Overflow, operation, FaultLayer::Hidden, j, 0};
    return StepThreshold(unit, step, state.FreezeThresholds, operation, FaultLayer::Hidden, j);
}

}   // namespace

// ---------------------------------------------------------------- unit by unit

MaybeFault TrainOutputUnit(NetworkState& state, int k)
{
    // The shape check comes first, since the range test on k protects the arrays only once
    // NumOutputs agrees with their sizes.
    if (auto fault = ShapeFault(state, "TrainOutputUnit")) return fault;
    if (k < 1 || k > state.NumOutputs) return NoSuchUnit("TrainOutputUnit", FaultLayer::Output, k);
    // Marked after the checks, so a refused call leaves no mark, and before the step, which can
    // change some weights and then fault.
    MarkNetworkChanged(state);
    return TrainOutputUnitUnchecked(state, k);
}

void ClearHiddenErrors(NetworkState& state)
{
    // There is no shape check here and no fault to return, so the loop is held to the units that
    // exist. An empty layer gives -1 and nothing is cleared.
    const int hidden = std::min(state.NumHidden, static_cast<int>(state.HiddenUnits.size()) - 1);
    for (int j = 1; j <= hidden; ++j) state.HiddenUnits[j].ErrorTerm = 0;
}

MaybeFault BackpropagateErrors(NetworkState& state)
{
    if (auto fault = ShapeFault(state, "BackpropagateErrors")) return fault;
    return BackpropagateErrorsUnchecked(state);
}

MaybeFault TrainHiddenUnit(NetworkState& state, int j)
{
    if (auto fault = ShapeFault(state, "TrainHiddenUnit")) return fault;
    if (j < 1 || j > state.NumHidden) return NoSuchUnit("TrainHiddenUnit", FaultLayer::Hidden, j);
    MarkNetworkChanged(state);
    return TrainHiddenUnitUnchecked(state, j);
}

// The order matters: the output units learn first, so the hidden errors are formed from the
// already updated hidden-to-output weights and the ErrorTerms those steps leave. Activities and
// output errors must come from a presentation made just before. A fault ends the step with the
// earlier units already taught.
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

// ---------------------------------------------------------------- the whole step

namespace {

// The learning step itself, by the path the network takes.
[[gnu::always_inline]] inline MaybeFault Train(NetworkState& state)
{
    const PathChoice path = ChoosePath(state);
    switch (path.Way) {
    case Route::OneBlock:
        // False means nothing was changed, so the unit-by-unit loops can redo the whole step
        // without applying it twice, and they name the fault if there is one.
        if (path.Kernels->TrainOneBlock(state, path.Kinds)) return {};
        break;
    case Route::Rows:
        // This path returns its own fault and does not fall back to the loops below.
        return path.Kernels->TrainRowsSummingAhead(state, path.Kinds);
    case Route::UnitByUnit:
    case Route::FewWeights:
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

// Neither checks shapes nor marks the network as changed; a caller does both beforehand, as
// TrainEpoch does once for the whole epoch.
MaybeFault TrainPatternUnchecked(NetworkState& state) { return Train(state); }

}   // namespace tolvane
