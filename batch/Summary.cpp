/*
 * Groups result rows by condition and writes one CSV line of statistics for each group.
 * SummaryText makes one pass over the rows in run order, filling a tally per condition, and a
 * second pass over the tallies to format them, with Quantile working on the sorted epoch counts.
 * The columns named by SummaryColumns and the fields pushed by SummaryText are matched by position
 * alone, so a change to one needs the same change in the other.
 */
#include "Summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace tolvane::batch {

namespace {

// What is gathered for one condition. SSECount is kept apart from Runs because a row with no
// readable SSE still counts as a run but must not lower the mean.
struct Tally {
    std::vector<std::string> Settings;
    int Runs = 0;
    int Faults = 0;
    std::vector<double> EpochsToAllHits;
    double SSESum = 0;
    int SSECount = 0;
};

// The whole field must be a number: "12" gives 12, while "12x" and an empty field give nothing.
std::optional<double> NumberOf(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return {};
    return value;
}

std::string Line(const std::vector<std::string>& fields) { return CsvLine(fields); }

}   // namespace

const std::vector<std::string>& SummaryColumns()
{
    // Built once, on the first call, so the reference handed out stays valid until the program
    // ends.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names{"condition"};
        for (const std::string& key : ConditionKeys()) names.push_back(key);
        for (const char* name :
             {"runs", "all_hits", "faults", "epochs_q1", "epochs_median", "epochs_q3", "mean_final_sse"})
            names.emplace_back(name);
        return names;
    }();
    return columns;
}

double Quantile(const std::vector<double>& sorted, double p)
{
    // For 10, 20, 30, 40 and p = 0.25 the rank is 3 * 0.25 = 0.75, so the result is 10 + 0.75 *
    // (20 - 10) = 17.5. An empty list would make size() - 1 wrap round.
    const double rank = double(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // There is no upper neighbour at the last value, as with a single value or p = 1.
    if (below + 1 >= sorted.size()) return sorted.back();
    return sorted[below] + (rank - double(below)) * (sorted[below + 1] - sorted[below]);
}

std::string SummaryText(const std::vector<ResultRow>& rows)
{
    std::vector<const ResultRow*> ordered;
    for (const ResultRow& row : rows) ordered.push_back(&row);
    // Floating-point sums depend on the order of adding, so a fixed order gives the same mean
    // however the rows arrive.
    std::sort(ordered.begin(), ordered.end(),
              [](const ResultRow* a, const ResultRow* b) { return a->Id < b->Id; });

    const std::size_t firstSetting = ColumnIndex("patterns");
    const std::size_t stopped = ColumnIndex("stopped");
    const std::size_t epochs = ColumnIndex("epochs");
    const std::size_t sse = ColumnIndex("final_sse");
    std::map<int, Tally> tallies;
    for (const ResultRow* row : ordered) {
        Tally& tally = tallies[row->Condition];
        // The first row of a condition supplies its settings. The copy takes one unbroken stretch
        // of fields from "patterns" on, so the results table must keep the condition keys side by
        // side and in the order of ConditionKeys.
        if (tally.Runs++ == 0)
            tally.Settings.assign(row->Fields.begin() + std::ptrdiff_t(firstSetting),
                                  row->Fields.begin()
                                      + std::ptrdiff_t(firstSetting + ConditionKeys().size()));
        const std::string& reason = row->Fields[stopped];
        if (reason == StopReasonText(StopReason::Fault)) ++tally.Faults;
        if (reason == StopReasonText(StopReason::AllHits))
            if (const auto count = NumberOf(row->Fields[epochs])) tally.EpochsToAllHits.push_back(*count);
        if (const auto value = NumberOf(row->Fields[sse])) {
            tally.SSESum += *value;
            ++tally.SSECount;
        }
    }

    std::string text = Line(SummaryColumns());
    for (auto& [condition, tally] : tallies) {
        std::vector<std::string> fields{std::to_string(condition)};
        fields.insert(fields.end(), tally.Settings.begin(), tally.Settings.end());
        fields.push_back(std::to_string(tally.Runs));
        fields.push_back(std::to_string(tally.EpochsToAllHits.size()));
        fields.push_back(std::to_string(tally.Faults));
        std::sort(tally.EpochsToAllHits.begin(), tally.EpochsToAllHits.end());
        for (const double p : {0.25, 0.5, 0.75})
            fields.push_back(tally.EpochsToAllHits.empty() ? ""
                                                           : ExactText(Quantile(tally.EpochsToAllHits, p)));
        fields.push_back(tally.SSECount == 0 ? "" : ExactText(tally.SSESum / tally.SSECount));
        text += Line(fields);
    }
    return text;
}

}   // namespace tolvane::batch
