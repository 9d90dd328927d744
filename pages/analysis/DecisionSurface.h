#pragma once
// The activity of one output unit over the inputs' range: a curve over one
// input, or a map over two, every other input held at a chosen pattern's
// value. Each point is what PresentPattern gives for that input vector, on
// a copy of the state, so the network and its measurements stay untouched.
// Standard library only.

#include "PublicStuff.h"

#include <vector>

namespace tolvane {

struct NetworkState;

struct SurfaceChoice {
    int output = 1;
    int xInput = 1;
    int yInput = 0;        // 0: a curve over xInput alone
    int heldPattern = 1;   // gives the inputs not drawn
    int steps = 41;        // grid points along each drawn input
};

struct SurfaceRange {
    double low = 0;
    double high = 1;
    // The grid point `index` of `steps`: low and high included.
    double At(int index, int steps) const;
};

struct Surface {
    SurfaceRange x;
    SurfaceRange y;               // unused for a curve
    int columns = 0;              // along x
    int rows = 0;                 // along y; 1 for a curve
    std::vector<double> values;   // row by row, row 0 at y.low
    MaybeFault fault;             // values are empty when set
    double At(int column, int row) const { return values[static_cast<std::size_t>(row * columns + column)]; }
};

// The patterns' smallest and largest value of `input`; a range of one
// value is widened by 0.5 either side, so that there is something to draw.
SurfaceRange InputRange(const NetworkState& state, int input);

Surface EvaluateSurface(const NetworkState& state, const SurfaceChoice& choice);

// A piece of a contour line, in the inputs' values.
struct ContourPoint {
    double x = 0;
    double y = 0;
};
struct ContourSegment {
    ContourPoint from;
    ContourPoint to;
};

// Where a map crosses `level` (marching squares): in every cell of four
// neighbouring grid points, a grid point lies below the level or not; on each
// side of the cell whose ends differ, the crossing is placed by linear
// interpolation between them, and the crossings are joined in pairs. A cell
// whose diagonal corners agree and neighbours differ (a saddle) is resolved by
// its centre, taken as the mean of its corners. Cells with a value that is not
// finite are left out. Empty for a curve.
std::vector<ContourSegment> ContourSegments(const Surface& surface, double level);

// The activities at which an output's squared error reaches the hit
// criterion for desired outputs 0 and 1: sqrt(c) and 1 - sqrt(c).
std::vector<double> HitLevels(const NetworkState& state);

}   // namespace tolvane
