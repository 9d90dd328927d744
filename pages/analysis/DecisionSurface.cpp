#include "DecisionSurface.h"

#include "NetworkState.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

double SurfaceRange::At(int index, int steps) const
{
    if (steps <= 1 || index <= 0) return low;
    if (index >= steps - 1) return high;
    return low + (high - low) * index / (steps - 1);
}

SurfaceRange InputRange(const NetworkState& state, int input)
{
    if (state.NumPatterns < 1) return {0, 1};
    SurfaceRange range{state.InputPatterns(1, input), state.InputPatterns(1, input)};
    for (int p = 2; p <= state.NumPatterns; ++p) {
        range.low = std::min(range.low, state.InputPatterns(p, input));
        range.high = std::max(range.high, state.InputPatterns(p, input));
    }
    if (range.low == range.high) range = {range.low - 0.5, range.high + 0.5};
    return range;
}

Surface EvaluateSurface(const NetworkState& state, const SurfaceChoice& choice)
{
    Surface surface;
    surface.x = InputRange(state, choice.xInput);
    surface.columns = choice.steps;
    surface.rows = choice.yInput > 0 ? choice.steps : 1;
    if (choice.yInput > 0) surface.y = InputRange(state, choice.yInput);
    // The held pattern's row of a copy carries each grid point in turn.
    NetworkState scratch = state;
    const int p = choice.heldPattern;
    surface.values.reserve(static_cast<std::size_t>(surface.columns)
                           * static_cast<std::size_t>(surface.rows));
    for (int row = 0; row < surface.rows; ++row) {
        if (choice.yInput > 0) scratch.InputPatterns(p, choice.yInput) = surface.y.At(row, surface.rows);
        for (int column = 0; column < surface.columns; ++column) {
            scratch.InputPatterns(p, choice.xInput) = surface.x.At(column, surface.columns);
            if (const MaybeFault fault = PresentPattern(scratch, p)) {
                surface.values.clear();
                surface.fault = fault;
                return surface;
            }
            surface.values.push_back(scratch.OutputUnits[choice.output].Activity);
        }
    }
    return surface;
}

std::vector<double> HitLevels(const NetworkState& state)
{
    const double distance = std::sqrt(std::max(state.HitCriterion, 0.0));
    if (distance == 0 || distance >= 1) return {};
    return {distance, 1 - distance};
}

}   // namespace tolvane
