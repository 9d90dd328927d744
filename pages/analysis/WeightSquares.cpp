/*
 * Copies the thresholds and weights into tables in two passes. The first gathers the values with
 * no size yet; the second sizes the squares once the largest finite magnitude over all tables is
 * known, which makes squares comparable between tables.
 */
#include "WeightSquares.h"

#include "NetworkState.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tolvane {

namespace {

using ValueAt = std::function<double(int row, int column)>;

// Row 0 holds the receiving units' thresholds, rows 1.. the weights from
// senders 1...
WeightTable MakeTable(std::string title, const std::string& rowPrefix, int senders,
                      const std::string& columnPrefix, int receivers, const ValueAt& valueAt)
{
    // "Bias" goes in first so that a square's row is also the index of its label.
    WeightTable table{std::move(title), {"Bias"}, {}, {}};
    for (int s = 1; s <= senders; ++s) table.rowLabels.push_back(rowPrefix + std::to_string(s));
    for (int r = 1; r <= receivers; ++r) table.columnLabels.push_back(columnPrefix + std::to_string(r));
    // valueAt takes the receiver's number from 1, while the stored column counts from 0 to match
    // columnLabels. Two senders and three receivers give 3 rows of 3 squares.
    for (int row = 0; row <= senders; ++row)
        for (int column = 1; column <= receivers; ++column)
            table.squares.push_back({row, column - 1, valueAt(row, column), 0});
    return table;
}

}   // namespace

double SquareSide(double value, double largest)
{
    // This test comes first so that a value that is not finite shows up even when largest is 0.
    // For a finite case, -0.5 with a largest of 2 gives sqrt(0.25) = 0.5, a quarter of the area;
    // the sign is left to the painting.
    if (!std::isfinite(value)) return 1;
    if (largest <= 0) return 0;
    return std::sqrt(std::abs(value) / largest);
}

std::vector<WeightTable> WeightTables(const NetworkState& state)
{
    const auto outputThreshold = [&](int o) { return state.OutputUnits[o].Threshold; };
    std::vector<WeightTable> tables;
    // With no hidden units this table still has its Bias row, so the output thresholds remain
    // visible. With direct connections they appear in both output tables.
    tables.push_back(
        MakeTable("Hidden to output", "HID ", state.NumHidden, "Out ", state.NumOutputs, [&](int row, int o) {
            return row == 0 ? outputThreshold(o) : state.HiddenOutputWeights(row, o);
        }));
    if (state.DirectConnections)
        tables.push_back(MakeTable("Input to output (direct)", "IN ", state.NumInputs, "Out ",
                                   state.NumOutputs, [&](int row, int o) {
                                       return row == 0 ? outputThreshold(o)
                                                       : state.InputOutputWeights(row, o);
                                   }));
    tables.push_back(
        MakeTable("Input to hidden", "INP ", state.NumInputs, "Hid ", state.NumHidden, [&](int row, int h) {
            return row == 0 ? state.HiddenUnits[h].Threshold : state.InputHiddenWeights(row, h);
        }));

    // A table with no receiving unit (no hidden units) has nothing to draw.
    std::erase_if(tables, [](const WeightTable& table) { return table.columnLabels.empty(); });
    // Values that are not finite are left out, since one infinity as the largest would shrink
    // every finite square to nothing.
    double largest = 0;
    for (const WeightTable& table : tables)
        for (const WeightSquare& square : table.squares)
            if (std::isfinite(square.value)) largest = std::max(largest, std::abs(square.value));
    for (WeightTable& table : tables)
        for (WeightSquare& square : table.squares) square.side = SquareSide(square.value, largest);
    return tables;
}

}   // namespace tolvane
