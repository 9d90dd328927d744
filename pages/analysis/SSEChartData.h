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

// Bars narrower than two pixels lose their black outlines, which would
// otherwise cover the fill.
bool BarsKeepOutlines(int bars, double plotWidth);

// The labels as a category axis can hold them, one category per distinct
// text: an epoch that comes again (the closing row of a run that ended on a
// printout) gets a ZERO WIDTH SPACE for each time it came before, so that it
// keeps its own category and shows the same.
std::vector<std::string> DistinctLabels(const std::vector<std::string>& labels);

// The span of the bar axis: bar b stands at b, and a few pixels are left
// between the value axis and the first bar (and after the last), so that a
// narrow first bar is not drawn over by the axis line.
struct BarSpan {
    double Min = -0.5;
    double Max = 0.5;
};
BarSpan BarSpanOf(int bars, double plotWidth);

// The value axis: a tick at 0 and at every round step (1, 2 or 5 times a power
// of ten), about five steps, up to the first at or above the largest value
// (up to the largest value itself where that tick is beyond the double
// range); the axis goes a twentieth of the scale above the last tick, so that
// its label keeps clear of the chart's title. Values of 0 only give ticks up
// to 1.
struct ValueScale {
    double Top = 1;   // the end of the axis
    std::vector<double> Ticks;
};
ValueScale ValueScaleOf(const std::vector<double>& values);

}   // namespace tolvane
