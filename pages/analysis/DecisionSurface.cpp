/*
 * Samples one output unit over a grid of one or two inputs and traces level lines through the
 * samples. EvaluateSurface presents each grid point with the other inputs held at one pattern's
 * values and stores the activities row by row. ContourSegments then walks the grid's cells and
 * returns loose segments, not joined lines. Both take coordinates from SurfaceRange::At, so lines
 * and samples share the same points.
 */
#include "DecisionSurface.h"

#include "NetworkState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tolvane {

double SurfaceRange::At(int index, int steps) const
{
    // The ends are returned as they are, free of rounding, and a single step never divides by
    // zero. From 0 to 1 in 5 steps, index 1 gives 0.25.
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
    // An input with one value throughout would give an axis of no width; 3 becomes 2.5 to 3.5.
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
            // A fault discards the values gathered so far, so the caller gets a full grid or none.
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

namespace {

// One cell: its corners counter-clockwise from the lower left, and its sides,
// side k running from corner k to corner k + 1.
struct Cell {
    std::array<ContourPoint, 4> corner;
    std::array<double, 4> value;
};

ContourPoint Crossing(const Cell& cell, int side, double level)
{
    const int a = side;
    const int b = (side + 1) % 4;
    // Called only for sides whose ends lie on different sides of the level, so the divisor is not
    // zero. Values 0.2 and 0.6 with level 0.3 give t = 0.25.
    const double t = (level - cell.value[a]) / (cell.value[b] - cell.value[a]);
    return {cell.corner[a].x + t * (cell.corner[b].x - cell.corner[a].x),
            cell.corner[a].y + t * (cell.corner[b].y - cell.corner[a].y)};
}

void AddCellSegments(const Cell& cell, double level, std::vector<ContourSegment>& segments)
{
    std::array<bool, 4> below{};
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(cell.value[k])) return;
        // A corner exactly on the level counts as above, so every corner falls on one side or the
        // other.
        below[k] = cell.value[k] < level;
    }
    std::array<int, 4> crossed{};
    int count = 0;
    // Going round the cell changes sides an even number of times, so the count is 0, 2 or 4.
    for (int side = 0; side < 4; ++side)
        if (below[side] != below[(side + 1) % 4]) crossed[count++] = side;
    const auto join = [&](int first, int second) {
        segments.push_back({Crossing(cell, first, level), Crossing(cell, second, level)});
    };
    if (count == 2) {
        join(crossed[0], crossed[1]);
        return;
    }
    if (count != 4) return;
    // A saddle: the corners that differ from the centre are cut off, each by
    // the segment between its two sides (corner k lies between sides k - 1 and k).
    const double centre = (cell.value[0] + cell.value[1] + cell.value[2] + cell.value[3]) / 4;
    const bool centreBelow = centre < level;
    // Corners 0.9, 0.1, 0.9, 0.1 at level 0.4 have centre 0.5, which is above; corners 1 and 3 are
    // cut off by joining sides 0 and 1, and 2 and 3.
    for (int k = 0; k < 4; ++k)
        if (below[k] != centreBelow) join((k + 3) % 4, k);
}

}   // namespace

std::vector<ContourSegment> ContourSegments(const Surface& surface, double level)
{
    std::vector<ContourSegment> segments;
    // A surface over one input has a single row and so no cells; one that met a fault has no
    // values.
    if (surface.rows < 2 || surface.columns < 2 || surface.values.empty()) return segments;
    for (int row = 0; row + 1 < surface.rows; ++row) {
        const double low = surface.y.At(row, surface.rows);
        const double high = surface.y.At(row + 1, surface.rows);
        for (int column = 0; column + 1 < surface.columns; ++column) {
            const double left = surface.x.At(column, surface.columns);
            const double right = surface.x.At(column + 1, surface.columns);
            const Cell cell{{ContourPoint{left, low}, ContourPoint{right, low}, ContourPoint{right, high},
                             ContourPoint{left, high}},
                            {surface.At(column, row), surface.At(column + 1, row),
                             surface.At(column + 1, row + 1), surface.At(column, row + 1)}};
            AddCellSegments(cell, level, segments);
        }
    }
    return segments;
}

std::vector<double> HitLevels(const NetworkState& state)
{
    // The criterion is taken as a squared distance: 0.04 gives 0.2, hence levels 0.2 and 0.8.
    // Distances of 0, or of 1 and more, would put the levels on or beyond 0 and 1, so none are
    // returned.
    const double distance = std::sqrt(std::max(state.HitCriterion, 0.0));
    if (distance == 0 || distance >= 1) return {};
    return {distance, 1 - distance};
}

}   // namespace tolvane
