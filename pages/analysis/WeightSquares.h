#pragma once
// The weights and thresholds of the network as squares of a Hinton diagram:
// a square's area grows with the size of its value (its side with the square
// root), the largest value of the whole network filling its cell, and its
// colour tells the sign. The tables and their labels are the text report's:
// hidden to output, input to output (with direct connections), input to
// hidden, each with the receiving units' thresholds as the "Bias" row.
// Standard library only.

#include <string>
#include <vector>

namespace tolvane {

struct NetworkState;

struct WeightSquare {
    int row = 0;      // 0: "Bias", then one row per sending unit
    int column = 0;   // 0-based receiving unit
    double value = 0;
    double side = 0;   // of the cell's side, 0..1
    bool operator==(const WeightSquare&) const = default;
};

struct WeightTable {
    std::string title;
    std::vector<std::string> rowLabels;
    std::vector<std::string> columnLabels;
    std::vector<WeightSquare> squares;   // row by row
};

std::vector<WeightTable> WeightTables(const NetworkState& state);

// sqrt(|value| / largest), 0 when largest is 0; a value that is not finite
// fills its cell.
double SquareSide(double value, double largest);

}   // namespace tolvane
