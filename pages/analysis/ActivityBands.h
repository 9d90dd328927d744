#pragma once
// Bands of one hidden unit's activities: the groups a jittered density plot
// shows as vertical stripes. The activities are sorted (ties by pattern
// number) and split wherever two neighbours lie more than the gap width
// apart; a gap of exactly the width does not split. The same activities and
// width always give the same bands. Standard library only.

#include <string>
#include <vector>

namespace tolvane {

struct NetworkState;

struct ActivityBand {
    double low = 0;              // the smallest activity in the band
    double high = 0;             // the largest
    std::vector<int> patterns;   // pattern numbers, ascending
    bool operator==(const ActivityBand&) const = default;
};

// A tenth of the spread (largest less smallest activity): a gap that wide is
// plain on the plot, while the steps inside an evenly spread cloud of a few
// dozen patterns are not. Zero for no activities or equal ones.
double DefaultBandGap(const std::vector<double>& activities);

// activities[p - 1] is pattern p's activity; every activity must be finite
// and gap at least zero. The bands come in ascending order of activity.
std::vector<ActivityBand> FindBands(const std::vector<double>& activities, double gap);

// Hidden unit `unit`'s activities of every pattern, pattern 1 first.
std::vector<double> HiddenActivities(const NetworkState& state, int unit);

// The band list as a table: a heading row, then one row per pattern of each
// band in band order: band number, its range, the pattern number, the
// pattern's inputs and desired outputs. Numbers are the shortest decimal
// texts that read back as the same values, with a point as the separator,
// so that the saved file reads the same everywhere.
using TextTable = std::vector<std::vector<std::string>>;
TextTable BandTable(const std::vector<ActivityBand>& bands, const NetworkState& state);

// Rows joined by CR LF, cells by `separator` (a TAB to paste, a comma for CSV).
std::string JoinTable(const TextTable& table, char separator);

// The shortest decimal text that reads back as exactly `value`.
std::string ExactText(double value);

}   // namespace tolvane
