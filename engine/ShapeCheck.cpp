/*
 * Compares the sizes recorded in the state with the real extents of its layers, weights and
 * pattern arrays, and reports the first disagreement as a fault. CheckShapesAfresh wraps that walk
 * and, when it passes, stores the sizes and the lineage count in the workspace, where
 * ShapesAsChecked compares them so that ShapeFault can skip the walk. CheckShapes also looks at
 * the response arrays and remembers nothing.
 */
#include "ShapeCheck.h"

namespace tolvane {

namespace {

bool Differs(const Array2D<double>& array, int rows, int columns)
{
    return array.LastRow() != rows || array.LastColumn() != columns;
}

bool LayerDiffers(const Layer& layer, int units)
{
    // Units are numbered from 1 and element 0 is a spare, so 3 units need a layer of size 4.
    return layer.size() != static_cast<std::size_t>(static_cast<unsigned>(units)) + 1;
}

bool Outside(int size) { return size < 0 || size > MaxSize; }

}   // namespace

// Looks in the order of the layers, inputs first, then at the patterns.
MaybeFault LocateShapeFault(const NetworkState& state, const char* operation)
{
    const int inputs = state.NumInputs;
    const int hidden = state.NumHidden;
    const int outputs = state.NumOutputs;
    const int patterns = state.NumPatterns;
    const auto fault = [operation](FaultLayer layer) {
        return ArithmeticFault{FaultKind::MismatchedSizes, operation, layer, 0, 0};
    };
    // The range test comes first in each group, so a size outside 0..MaxSize is refused before any
    // shape is compared with it. Weights are charged to the layer that receives them: a wrong
    // input-to-hidden array is reported as Hidden.
    if (Outside(inputs) || LayerDiffers(state.InputUnits, inputs)) return fault(FaultLayer::Input);
    if (Outside(hidden) || LayerDiffers(state.HiddenUnits, hidden)
        || Differs(state.InputHiddenWeights, inputs, hidden))
        return fault(FaultLayer::Hidden);
    if (Outside(outputs) || LayerDiffers(state.OutputUnits, outputs)
        || Differs(state.HiddenOutputWeights, hidden, outputs)
        || (state.DirectConnections && Differs(state.InputOutputWeights, inputs, outputs)))
        return fault(FaultLayer::Output);
    // The pattern arrays belong to no layer, hence None.
    if (Outside(patterns) || Differs(state.InputPatterns, patterns, inputs)
        || Differs(state.DesiredOutputs, patterns, outputs))
        return fault(FaultLayer::None);
    return {};
}

[[gnu::noinline]] MaybeFault CheckShapesAfresh(NetworkState& state, const char* operation)
{
    // Read before looking: an array re-created while the check runs is seen next time.
    const std::uint64_t lineages = LineagesTaken();
    if (auto fault = LocateShapeFault(state, operation)) return fault;
    // Reached only after a pass, so a failed check never overwrites the record of the last good
    // one. The values must stay in the field order of CheckedShapes.
    state.Workspace.Checked = {state.NumOutputs,  state.NumHidden,         state.NumInputs,
                               state.NumPatterns, state.DirectConnections, lineages};
    return {};
}

MaybeFault CheckShapes(const NetworkState& state)
{
    if (auto fault = LocateShapeFault(state, "CheckShapes")) return fault;
    // ShapeFault does not cover the response arrays, so a mismatch here does not hold up the
    // procedures that rely on it alone.
    if (Differs(state.OutputResponses, state.NumPatterns, state.NumOutputs))
        return ArithmeticFault{FaultKind::MismatchedSizes, "CheckShapes", FaultLayer::Output, 0, 0};
    if (Differs(state.HiddenResponses, state.NumPatterns, state.NumHidden))
        return ArithmeticFault{FaultKind::MismatchedSizes, "CheckShapes", FaultLayer::Hidden, 0, 0};
    return {};
}

}   // namespace tolvane
