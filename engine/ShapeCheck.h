#pragma once
// The check every procedure that returns a fault makes once per call: the
// layers, the weights and the pattern arrays have the shapes the sizes give,
// and every size lies in 0..MaxSize; a MismatchedSizes fault otherwise.
//
// The state is shared by every page, so it may hold arrays of another problem
// or network than its sizes describe (patterns read since the layers were
// made). As shapes change only with a size, the direct connections or a
// re-created array or layer (a new lineage taken), ShapeFault makes the full
// check again only when one of those differs from what the last full check
// that passed saw: between changes the check is a few comparisons, kept out
// of every loop.

#include "Faults.h"
#include "NetworkState.h"

namespace tolvane {

// For the readers of the state outside the engine: a MismatchedSizes fault of
// "CheckShapes" naming the first layer, weights or pattern array whose shape
// differs from what the sizes give, the response arrays included (as the
// post-training page fills them); empty when all match.
[[nodiscard]] MaybeFault CheckShapes(const NetworkState& state);

// The full check of `operation`, looking at every array.
MaybeFault LocateShapeFault(const NetworkState& state, const char* operation);
// The full check, remembered in the workspace when it passes.
MaybeFault CheckShapesAfresh(NetworkState& state, const char* operation);

[[gnu::always_inline]] inline bool ShapesAsChecked(const NetworkState& state)
{
    const EngineWorkspace::CheckedShapes& checked = state.Workspace.Checked;
    return ((state.NumOutputs ^ checked.Outputs) | (state.NumHidden ^ checked.Hidden)
            | (state.NumInputs ^ checked.Inputs) | (state.NumPatterns ^ checked.Patterns)
            | (state.DirectConnections ^ checked.Direct))
        == 0
        && LineagesTaken() == checked.Lineages;
}

[[gnu::always_inline]] inline MaybeFault ShapeFault(NetworkState& state, const char* operation)
{
    if (ShapesAsChecked(state)) [[likely]]
        return {};
    return CheckShapesAfresh(state, operation);
}

}   // namespace tolvane
