// Starting weights and thresholds, unit types, and the order of the patterns.

#include "StartAndOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvane {

void SetLayerUnitType(NetworkState& state, std::string_view unitTypeKey, std::string_view layer)
{
    // Any other layer name ends the call before the network is marked as changed.
    Layer* units = layer == "Out" ? &state.OutputUnits : layer == "Hidden" ? &state.HiddenUnits : nullptr;
    if (units == nullptr) return;
    MarkNetworkChanged(state);
    const UnitKind kind = UnitKindFromKey(unitTypeKey);
    for (std::size_t n = 1; n < units->size(); ++n) (*units)[n].UnitType = kind;
}

// Scales one draw onto the range and then applies the sign rule: with upper 1, lower -1 and a draw
// of 0.25 the value is 2 * 0.25 - 1 = -0.5. "Neg" and "Pos" flip only a value of the wrong sign,
// and any other rule leaves it as drawn.
double RandomStart(NetworkState& state, double upper, double lower, std::string_view signRule)
{
    const double r = state.Random.Next();
    double v = (upper - lower) * r + lower;
    if (signRule == "Both") {
        // This rule takes two further draws whether or not the sign flips, so changing the rule
        // shifts every later value of the sequence. Draws of 0.5 and 0.25 give 501 and 251, which
        // flips the sign; equal numbers keep it.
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

// Both fill only as far as the arrays reach when the sizes say more.
void RandomizeArray(NetworkState& state, Array2D<double>& weights, int senders, int receivers)
{
    const StartingDraw& start = state.Start;
    senders = std::min(senders, weights.LastRow());
    receivers = std::min(receivers, weights.LastColumn());
    // The nesting decides which draw lands on which weight. Swapping the loops would give a
    // different network for the same seed.
    for (int s = 1; s <= senders; ++s)
        for (int r = 1; r <= receivers; ++r)
            weights(s, r) = RandomStart(state, start.MaxStartWeight, start.MinStartWeight, start.WeightSign);
}

void RandomizeLayerThresholds(NetworkState& state, Layer& units, int count)
{
    const StartingDraw& start = state.Start;
    // An empty layer gives a count of -1, and the loop does not run.
    count = std::min(count, static_cast<int>(units.size()) - 1);
    for (int n = 1; n <= count; ++n)
        units[n].Threshold = RandomStart(state, start.MaxStartBias, start.MinStartBias, start.BiasSign);
}

// Draws with the ranges noted in state.Start.
void DrawWeights(NetworkState& state)
{
    MarkNetworkChanged(state);
    // Redrawing depends on this order. The direct connections come last and use up draws only when
    // they are switched on.
    RandomizeArray(state, state.InputHiddenWeights, state.NumInputs, state.NumHidden);
    RandomizeArray(state, state.HiddenOutputWeights, state.NumHidden, state.NumOutputs);
    if (state.DirectConnections)
        RandomizeArray(state, state.InputOutputWeights, state.NumInputs, state.NumOutputs);
}

void DrawThresholds(NetworkState& state)
{
    MarkNetworkChanged(state);
    // Output thresholds are drawn before hidden ones, and this too is part of the reproducible
    // sequence.
    RandomizeLayerThresholds(state, state.OutputUnits, state.NumOutputs);
    RandomizeLayerThresholds(state, state.HiddenUnits, state.NumHidden);
    state.Start.AfterDraw = state.Random.Position();
}

}   // namespace

void RandomizeWeights(NetworkState& state, std::optional<Seed> seed)
{
    state.Random.StartRun(seed);
    StartingDraw& start = state.Start;
    start.Drawn = true;
    // Read back after StartRun, so a seed that the generator chose itself is noted as well.
    start.RunSeed = state.Random.RunSeed();
    // The ranges are copied before drawing because RandomizeArray reads the copies. Later edits to
    // the state's own ranges therefore do not alter what RedrawStartingValues produces.
    start.MinStartWeight = state.MinStartWeight;
    start.MaxStartWeight = state.MaxStartWeight;
    start.WeightSign = state.WeightSign;
    DrawWeights(state);
    // Marks the position after the weights alone; DrawThresholds moves it on once the thresholds
    // have been drawn.
    start.AfterDraw = state.Random.Position();
}

// Does not restart the generator, so it has to follow RandomizeWeights directly for a redraw to
// give the same thresholds.
void RandomizeThresholds(NetworkState& state)
{
    StartingDraw& start = state.Start;
    start.MinStartBias = state.MinStartBias;
    start.MaxStartBias = state.MaxStartBias;
    start.BiasSign = state.BiasSign;
    DrawThresholds(state);
}

bool RedrawStartingValues(NetworkState& state)
{
    if (!state.Start.Drawn) return false;
    // Restarting on the noted seed and drawing weights before thresholds repeats the original
    // sequence draw for draw.
    state.Random.StartRun(state.Start.RunSeed);
    DrawWeights(state);
    DrawThresholds(state);
    return true;
}

void SetPatternOrder(NetworkState& state)
{
    // Every epoch starts a stream of its own, so its order depends on the
    // network's seed and the epoch alone (see RandomGenerator.h).
    state.Random.NextStream();
    auto& order = state.PatternOrder;
    const int n = std::min(state.NumPatterns, static_cast<int>(order.size()) - 1);
    for (int i = 1; i <= n; ++i) order[i] = static_cast<std::int16_t>(i);
    // File order stands when shuffling is off, although the stream has already been advanced for
    // this epoch.
    if (!state.RandomizeOrder) return;
    for (int j = 1; j <= n - 1; ++j) {
        const double r = state.Random.Next();
        // Picks a place from j to n, so places before j are settled. With n = 5, j = 2 and a draw
        // of 0.5, m is floor(0.5 * 4 + 2) = 4, and entries 2 and 4 change places. The last place
        // needs no draw.
        const auto m = static_cast<int>(std::floor(r * (n - j + 1) + j));
        std::swap(order[m], order[j]);
    }
}

LayerKeys UnitTypesOfNetwork(std::string_view networkType)
{
    if (networkType == "IntDev") return {"IntDev", "IntDev"};
    if (networkType == "Value") return {"Value", "Value"};
    // The output key comes first: Hybrid1 has Value outputs over IntDev hidden units, and Hybrid2
    // the reverse.
    if (networkType == "Hybrid1") return {"Value", "IntDev"};
    if (networkType == "Hybrid2") return {"IntDev", "Value"};
    return {};
}

}   // namespace tolvane
