// How long the text report of a large network takes to write, against
// formatting the same numbers alone: the report should add little beyond the
// number texts themselves. Medians of several repetitions, and their ratio.

#include "NumberText.h"
#include "ReportText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace tolvane;

namespace {

// Sizes the array, then draws its values row by row, with indices from 1. The generator comes in
// by reference and moves on with each draw, so the order of the calls decides which numbers an
// array gets.
void Fill(Array2D<double>& array, int rows, int columns, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> value(-20.0, 20.0);
    array.Dimension(rows, columns);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) array(r, c) = value(random);
}

// The digits problem's shape: 1,797 patterns, 64 inputs, 32 hidden, 10 outputs.
NetworkState LargeNetwork()
{
    // The fixed seed gives each run of the same build identical values, so timings and byte counts
    // can be compared between runs.
    std::mt19937_64 random(7);
    NetworkState state;
    state.NumOutputs = 10;
    state.NumHidden = 32;
    state.NumInputs = 64;
    state.NumPatterns = 1797;
    // FormatNumbersAlone formats the input-to-output weights without looking at this flag, so both
    // sides are meant to cover them.
    state.DirectConnections = true;
    Fill(state.InputPatterns, 1797, 64, random);
    Fill(state.DesiredOutputs, 1797, 10, random);
    Fill(state.OutputResponses, 1797, 10, random);
    Fill(state.HiddenResponses, 1797, 32, random);
    Fill(state.InputHiddenWeights, 64, 32, random);
    Fill(state.HiddenOutputWeights, 32, 10, random);
    Fill(state.InputOutputWeights, 64, 10, random);
    DimensionLayers(state);
    state.SSEHistoryCount = SSEHistoryRows;
    // Rows count from 1, as in the arrays: row 4 holds epoch 40 and an SSE of 0.25.
    for (int r = 1; r <= SSEHistoryRows; ++r)
        state.SSEHistory[static_cast<std::size_t>(r)] = {10.0 * r, 1.0 / r};
    return state;
}

// Every number the report shows, formatted and nothing more.
std::size_t FormatNumbersAlone(const NetworkState& s)
{
    // Summing the lengths gives every formatted text a use, so the work being timed cannot be
    // optimized away.
    std::size_t length = 0;
    const auto each = [&](const Array2D<double>& a, int rows, int columns) {
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) length += FormatSigned2(a(r, c)).size();
    };
    each(s.OutputResponses, s.NumPatterns, s.NumOutputs);
    each(s.HiddenResponses, s.NumPatterns, s.NumHidden);
    // Errors are not stored in the state, so each is subtracted here before it is formatted.
    for (int p = 1; p <= s.NumPatterns; ++p)
        for (int o = 1; o <= s.NumOutputs; ++o)
            length += FormatSigned2(s.DesiredOutputs(p, o) - s.OutputResponses(p, o)).size();
    each(s.HiddenOutputWeights, s.NumHidden, s.NumOutputs);
    each(s.InputOutputWeights, s.NumInputs, s.NumOutputs);
    each(s.InputHiddenWeights, s.NumInputs, s.NumHidden);
    each(s.InputPatterns, s.NumPatterns, s.NumInputs);
    each(s.DesiredOutputs, s.NumPatterns, s.NumOutputs);
    for (int r = 1; r <= s.SSEHistoryCount; ++r)
        length += FormatStandard(s.SSEHistory[static_cast<std::size_t>(r)].Epoch).size()
            + FormatScientific(s.SSEHistory[static_cast<std::size_t>(r)].SSE).size();
    return length;
}

// Times each call on its own and returns the middle time, so a few slow calls barely matter. With
// 9 repetitions that is index 4, the fifth fastest; an even count gives the upper of the two
// middle times. Needs at least one repetition.
template <typename Work>
double MedianSeconds(Work work, int repetitions)
{
    std::vector<double> seconds;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}   // namespace

int main()
{
    const NetworkState state = LargeNetwork();
    // All sections are on so that the report covers what FormatNumbersAlone formats; with one off,
    // the ratio would compare unequal work.
    const ReportSections every{true, true, true, true, true, true, true};
    const ReportStamp stamp{"12/16/26", "9:30 PM", {}};
    std::size_t bytes = 0;
    std::size_t numbers = 0;
    const double report = MedianSeconds([&] { bytes = WriteReport(state, every, stamp).size(); }, 9);
    const double alone = MedianSeconds([&] { numbers = FormatNumbersAlone(state); }, 9);
    std::printf("Report of 1,797 x 64-32-10 with every section: %zu bytes (%zu in numbers)\n", bytes,
                numbers);
    // A report of 30 ms against 25 ms for the numbers prints a ratio of 1.20, meaning a fifth more
    // time for everything else.
    std::printf("  report %.1f ms, numbers alone %.1f ms, ratio %.2f\n", report * 1e3, alone * 1e3,
                report / alone);
    return 0;
}
