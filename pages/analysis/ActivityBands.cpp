/*
 * Splits one hidden unit's activities into bands and lays them out as text. The path runs from
 * HiddenActivities through FindBands, with a gap such as DefaultBandGap gives, to BandTable and
 * JoinTable. Pattern numbers count from 1 throughout while the vectors count from 0, hence the
 * shifts by one. The network state is only read.
 */
#include "ActivityBands.h"

#include "NetworkState.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace tolvane {

double DefaultBandGap(const std::vector<double>& activities)
{
    if (activities.empty()) return 0;
    const auto [smallest, largest] = std::minmax_element(activities.begin(), activities.end());
    return (*largest - *smallest) / 10;
}

std::vector<ActivityBand> FindBands(const std::vector<double>& activities, double gap)
{
    // Pattern numbers in order of activity; equal activities by number, so the
    // order never depends on the sort.
    std::vector<int> order(activities.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return activities[a - 1] < activities[b - 1]; });

    std::vector<ActivityBand> bands;
    for (const int pattern : order) {
        const double activity = activities[pattern - 1];
        // Each activity is compared with the band's last member, not its first, so a band may be
        // wider than the gap: 0.1, 0.18 and 0.26 with gap 0.1 make one band.
        if (bands.empty() || activity - bands.back().high > gap) bands.push_back({activity, activity, {}});
        bands.back().high = activity;
        bands.back().patterns.push_back(pattern);
    }
    // Members were added by activity; the band promises them by number.
    for (ActivityBand& band : bands) std::sort(band.patterns.begin(), band.patterns.end());
    return bands;
}

std::vector<double> HiddenActivities(const NetworkState& state, int unit)
{
    std::vector<double> activities;
    // A negative count cast to size_t would ask for an enormous reserve.
    activities.reserve(static_cast<std::size_t>(std::max(state.NumPatterns, 0)));
    for (int p = 1; p <= state.NumPatterns; ++p) activities.push_back(state.HiddenResponses(p, unit));
    return activities;
}

std::string ExactText(double value)
{
    char text[32];
    // The shortest form of a double needs at most 24 characters, so the buffer suffices. to_chars
    // writes no terminating null, hence the pointer pair.
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return {text, result.ptr};
}

TextTable BandTable(const std::vector<ActivityBand>& bands, const NetworkState& state)
{
    std::vector<std::string> heading{"Band", "From", "To", "Pattern"};
    for (int i = 1; i <= state.NumInputs; ++i) heading.push_back("Input " + std::to_string(i));
    for (int k = 1; k <= state.NumOutputs; ++k) heading.push_back("Desired Output " + std::to_string(k));

    TextTable table{heading};
    for (std::size_t b = 0; b < bands.size(); ++b) {
        for (const int pattern : bands[b].patterns) {
            std::vector<std::string> row{std::to_string(b + 1), ExactText(bands[b].low),
                                         ExactText(bands[b].high), std::to_string(pattern)};
            for (int i = 1; i <= state.NumInputs; ++i)
                row.push_back(ExactText(state.InputPatterns(pattern, i)));
            for (int k = 1; k <= state.NumOutputs; ++k)
                row.push_back(ExactText(state.DesiredOutputs(pattern, k)));
            table.push_back(std::move(row));
        }
    }
    return table;
}

std::string JoinTable(const TextTable& table, char separator)
{
    std::string text;
    for (const auto& row : table) {
        // Cells are not quoted, so none may contain the separator.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += separator;
            text += row[c];
        }
        text += "\r\n";
    }
    return text;
}

}   // namespace tolvane
