/*
 * Translates unit kinds to and from their keys, and re-creates layers and weights from the sizes
 * in the state, which must be set first. The functions taking the whole state also advance its
 * network generation, so a generation noted earlier no longer matches.
 */
#include "NetworkState.h"

namespace tolvane {

std::string_view UnitTypeKey(UnitKind kind)
{
    switch (kind) {
    case UnitKind::IntDev:
        return "IntDev";
    case UnitKind::Value:
        return "Value";
    case UnitKind::None:
        break;
    }
    return "";
}

UnitKind UnitKindFromKey(std::string_view key)
{
    if (key == "IntDev") return UnitKind::IntDev;
    if (key == "Value") return UnitKind::Value;
    return UnitKind::None;
}

void DimensionLayer(Layer& layer, int units)
{
    // One record more than units, for the unused index 0: 3 units give 4 records, 0 units give 1.
    layer.assign(static_cast<std::size_t>(units) + 1, UnitRecord{});
}

void DimensionLayers(NetworkState& state)
{
    MarkNetworkChanged(state);
    DimensionLayer(state.InputUnits, state.NumInputs);
    DimensionLayer(state.HiddenUnits, state.NumHidden);
    DimensionLayer(state.OutputUnits, state.NumOutputs);
    state.InputHiddenWeights.Dimension(state.NumInputs, state.NumHidden);
    state.HiddenOutputWeights.Dimension(state.NumHidden, state.NumOutputs);
}

void DimensionHiddenLayer(NetworkState& state)
{
    MarkNetworkChanged(state);
    DimensionLayer(state.HiddenUnits, state.NumHidden);
    state.InputHiddenWeights.Dimension(state.NumInputs, state.NumHidden);
    // The hidden count is the row count here and the column count above, so both weight arrays
    // lose their contents.
    state.HiddenOutputWeights.Dimension(state.NumHidden, state.NumOutputs);
    state.HiddenResponses.Dimension(state.NumPatterns, state.NumHidden);
}

void DimensionDirectConnections(NetworkState& state)
{
    MarkNetworkChanged(state);
    state.InputOutputWeights.Dimension(state.NumInputs, state.NumOutputs);
}

}   // namespace tolvane
