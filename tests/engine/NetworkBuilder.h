#pragma once
// Small networks with weights set by hand, for engine tests.

#include "PublicStuff.h"

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

// In tolvane::fixtures, not tolvane::testing, which would hide GoogleTest's
// ::testing inside namespace tolvane.
namespace tolvane::fixtures {

// Sizes, one pattern per row of `inputs`/`targets`, layers and weights
// dimensioned and typed for `networkType`; weights and thresholds zero.
inline NetworkState MakeNetwork(int numInputs, int numHidden, int numOutputs,
                                const std::vector<std::vector<double>>& inputs,
                                const std::vector<std::vector<double>>& targets,
                                const std::string& networkType = "IntDev", bool direct = false)
{
    NetworkState state;
    state.NumInputs = numInputs;
    state.NumHidden = numHidden;
    state.NumOutputs = numOutputs;
    state.NumPatterns = static_cast<int>(inputs.size());
    state.NumTargets = state.NumOutputs * state.NumPatterns;
    state.InputPatterns.Dimension(state.NumPatterns, numInputs);
    state.DesiredOutputs.Dimension(state.NumPatterns, numOutputs);
    state.PatternOrder.assign(static_cast<std::size_t>(state.NumPatterns) + 1, 0);
    for (int p = 1; p <= state.NumPatterns; ++p) {
        for (int i = 1; i <= numInputs; ++i) state.InputPatterns(p, i) = inputs[p - 1][i - 1];
        for (int k = 1; k <= numOutputs; ++k) state.DesiredOutputs(p, k) = targets[p - 1][k - 1];
    }
    DimensionLayers(state);
    state.DirectConnections = direct;
    if (direct) DimensionDirectConnections(state);
    state.NetworkType = networkType;
    const LayerKeys keys = UnitTypesOfNetwork(networkType);
    SetLayerUnitType(state, keys.Output, "Out");
    SetLayerUnitType(state, keys.Hidden, "Hidden");
    return state;
}

// Fills rows 1.. and columns 1.. of a weight array from a row-major list.
inline void SetWeights(Array2D<double>& weights, std::initializer_list<double> values)
{
    auto value = values.begin();
    for (int s = 1; s <= weights.LastRow(); ++s)
        for (int r = 1; r <= weights.LastColumn(); ++r) weights(s, r) = *value++;
}

// Every weight and threshold drawn uniformly from [-spread, spread).
inline void Scramble(NetworkState& state, unsigned seed, double spread)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-spread, spread);
    for (Array2D<double>* weights :
         {&state.InputHiddenWeights, &state.HiddenOutputWeights, &state.InputOutputWeights})
        for (int s = 1; s <= weights->LastRow(); ++s)
            for (int r = 1; r <= weights->LastColumn(); ++r) (*weights)(s, r) = value(generator);
    for (Layer* layer : {&state.HiddenUnits, &state.OutputUnits})
        for (std::size_t n = 1; n < layer->size(); ++n) (*layer)[n].Threshold = value(generator);
}

}   // namespace tolvane::fixtures
