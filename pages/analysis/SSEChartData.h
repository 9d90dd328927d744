#pragma once
// What the SSE chart shows, worked out apart from the chart: one bar per
// history row in order, labelled with the epoch number in the general form,
// its value the total SSE as the general form reads back (at most 15
// significant digits), and how many labels and outlines fit.
// Standard library only.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct NetworkState;

struct SSEChartData {
    std::vector<std::string> Labels;
    std::vector<double> Values;
};

SSEChartData ChartDataOf(const NetworkState& state, std::string_view decimalSeparator = ".");

// The value the general form of value reads back as.
double GeneralFormValue(double value);

// Every how many bars a category label is shown so that labels of labelWidth
// (plus a gap of half of it) never overlap on a plot plotWidth wide: 1, 2, 5,
// 10, 20, 50, ... so the labels shown fall on round positions.
int LabelStep(int bars, double plotWidth, double labelWidth);

// Bars narrower than two pixels lose their outlines, which would otherwise
// cover the fill.
bool BarsKeepOutlines(int bars, double plotWidth);

}   // namespace tolvane
