/*
 * Finds which unit made a learning step fail once a block-wise check reports that some value may
 * not be finite. Weights and unit records are searched one by one in increasing unit order, and
 * the first bad value names the fault. Only the state is read, so a caller keeping fields in
 * working rows must write them back first. An empty result lets the step go on.
 */
#include "FaultLocation.h"

#include "UnitRules.h"

#include <algorithm>

namespace tolvane {

namespace {

// First receiving unit (in increasing order) with a weight from any sending
// unit that is no longer finite; 0 when there is none.
int FirstUnitWithBadWeight(const Array2D<double>& weights, int senders, int receivers)
{
    // Receivers form the outer loop although rows belong to senders, so the lowest receiver wins:
    // bad weights (1, 4) and (2, 3) give 3.
    for (int r = 1; r <= receivers; ++r)
        for (int s = 1; s <= senders; ++s)
            if (NotFinite(weights(s, r))) return r;
    return 0;
}

}   // namespace

MaybeFault LocateOutputFault(const NetworkState& state)
{
    const int fromHidden =
        FirstUnitWithBadWeight(state.HiddenOutputWeights, state.NumHidden, state.NumOutputs);
    const int direct = state.DirectConnections
        ? FirstUnitWithBadWeight(state.InputOutputWeights, state.NumInputs, state.NumOutputs)
        : 0;
    // 0 means no bad weight, so a plain minimum would lose a fault: 0 and 2 must give 2.
    int k = fromHidden == 0 ? direct : direct == 0 ? fromHidden : std::min(fromHidden, direct);
    if (k != 0) return ArithmeticFault{FaultKind::Overflow, "TrainOutputUnit", FaultLayer::Output, k, 0};
    // These sums run over the changed weights, so a bad weight can spoil them and is ruled out
    // first.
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

// Recomputes each gain from the records, so it must run before the thresholds step.
MaybeFault FirstOutputGainFault(const NetworkState& state)
{
    for (int k = 1; k <= state.NumOutputs; ++k) {
        const UnitRecord& unit = state.OutputUnits[k];
        double error = unit.ErrorTerm;   // a value unit's delta
        const rules::Gain<double> step =
            rules::OutputGain(unit.UnitType, rules::FieldsOf{unit}, state.LearningRate, error);
        if (NotFinite(error)) return MakeFault(error, "TrainOutputUnit", FaultLayer::Output, k);
        if (NotFinite(step.Step)) return MakeFault(step.Step, "TrainOutputUnit", FaultLayer::Output, k);
    }
    // Reached when finite values overflowed only in the caller's probe, as 1e308 + 1e308 does.
    return {};
}

MaybeFault FirstHiddenGainFault(const NetworkState& state)
{
    for (int j = 1; j <= state.NumHidden; ++j) {
        const UnitRecord& unit = state.HiddenUnits[j];
        const rules::Gain<double> step =
            rules::HiddenGain(unit.UnitType, rules::FieldsOf{unit}, state.LearningRate, unit.ErrorTerm);
        if (NotFinite(step.Step)) return MakeFault(step.Step, "TrainHiddenUnit", FaultLayer::Hidden, j);
    }
    return {};
}

}   // namespace tolvane
