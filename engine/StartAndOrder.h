#pragma once
// Starting weights and thresholds, unit types, and the order of the patterns.

#include "NetworkState.h"

#include <optional>
#include <string_view>

namespace tolvane {

// layer is "Out" or "Hidden".
void SetLayerUnitType(NetworkState& state, std::string_view unitTypeKey, std::string_view layer);
double RandomStart(NetworkState& state, double upper, double lower, std::string_view signRule);
// Starts the generator on the seed given, or on a fresh one from the clock,
// and draws every weight; RandomizeThresholds goes on in the same sequence.
// Both note in state.Start what they drew from.
void RandomizeWeights(NetworkState& state, std::optional<Seed> seed = std::nullopt);
void RandomizeThresholds(NetworkState& state);
// Draws the starting weights and thresholds of the network in place again,
// from its seed and the ranges noted when it started, and leaves the
// generator where the first draw left it; false (nothing changed) when no
// network has been started.
bool RedrawStartingValues(NetworkState& state);
// Re-seeds the generator to the next stream of the network's seed, then sets
// the order of the next epoch.
void SetPatternOrder(NetworkState& state);

// Unit-type keys of the output and hidden layers for a network-type key
// ("IntDev", "Value", "Hybrid1", "Hybrid2"); empty keys for any other.
struct LayerKeys {
    std::string_view Output;
    std::string_view Hidden;
};
LayerKeys UnitTypesOfNetwork(std::string_view networkType);

}   // namespace tolvane
