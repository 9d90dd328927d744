/*
 * Works out the texts and numbers of the SSE chart from the training history, without drawing
 * anything. ChartDataOf extracts the labels and values; the other functions fit labels, outlines,
 * bar span and value scale to the number of bars, the plot width and the largest value.
 */
#include "SSEChartData.h"

#include "NetworkState.h"
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace tolvane {

SSEChartData ChartDataOf(const NetworkState& state, std::string_view decimalSeparator)
{
    SSEChartData data;
    const int rows = state.SSEHistoryCount;
    // A negative count cast to size_t would ask for an enormous reserve, so it is raised to 0.
    data.Labels.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    data.Values.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 1; r <= rows; ++r) {
        const SSEHistoryRow& row = state.SSEHistory[static_cast<std::size_t>(r)];
        data.Labels.push_back(FormatGeneral(row.Epoch, decimalSeparator));
        data.Values.push_back(GeneralFormValue(row.SSE));
    }
    return data;
}

double GeneralFormValue(double value)
{
    // from_chars expects a period whatever separator the system uses, hence the fixed one here.
    const std::string text = FormatGeneral(value, ".");
    double read = value;   // infinities and NaN keep their value
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
}

int LabelStep(int bars, double plotWidth, double labelWidth)
{
    if (bars <= 1 || plotWidth <= 0) return 1;
    const double room = plotWidth / bars;   // width of one bar's slot
    const double needed = labelWidth * 1.5;
    // With 2,000 bars on a width of 540 a bar has 0.27 of room; labels 30 wide need 45, so a step
    // of 100 (27) fails and 200 (54) is returned. The search ends at the latest when the step
    // reaches the number of bars.
    for (int decade = 1;; decade *= 10)
        for (int factor : {1, 2, 5}) {
            const int step = factor * decade;
            if (step * room >= needed || step >= bars) return step;
        }
}

bool BarsKeepOutlines(int bars, double plotWidth) { return bars > 0 && plotWidth / bars >= 2.0; }

std::vector<std::string> DistinctLabels(const std::vector<std::string>& labels)
{
    constexpr std::string_view ZeroWidthSpace = "\u200B";
    std::map<std::string, int> seen;
    std::vector<std::string> distinct;
    distinct.reserve(labels.size());
    for (const std::string& label : labels) {
        std::string text = label;
        // The count is read before it is raised: of three equal labels the first gets no space,
        // the second one and the third two.
        for (int before = seen[label]++; before > 0; --before) text += ZeroWidthSpace;
        distinct.push_back(std::move(text));
    }
    return distinct;
}

BarSpan BarSpanOf(int bars, double plotWidth)
{
    constexpr double GapPixels = 4;
    const int slots = std::max(bars, 1);
    // Turns 4 pixels into bar units: 135 bars on 540 pixels are 4 pixels wide each, so pad is 1
    // and the span runs from -1.5 to 135.5.
    const double pad = plotWidth > 0 ? GapPixels * slots / plotWidth : 0;
    return {-0.5 - pad, slots - 0.5 + pad};
}

namespace {

constexpr int WantedSteps = 5;

// The smallest round step (1, 2 or 5 times a power of ten) of at least raw;
// 0 when raw is too small to have one.
double RoundStepOf(double raw)
{
    if (!(raw >= std::numeric_limits<double>::min())) return 0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw) return factor * power;
    return 10 * power;
}

}   // namespace

ValueScale ValueScaleOf(const std::vector<double>& values)
{
    double largest = 0;
    for (const double value : values)
        if (std::isfinite(value)) largest = std::max(largest, value);
    if (largest <= 0) largest = 1;

    ValueScale scale;
    // A largest value of 7.3 gives a raw step of 1.46, rounded up to 2, so the ticks are 0, 2, 4,
    // 6 and 8 and the top is 8.4.
    const double step = RoundStepOf(largest / WantedSteps);
    if (step == 0) {   // a largest value among the smallest doubles
        scale.Ticks = {0, largest};
    } else {
        const double roundTop = std::ceil(largest / step) * step;
        const double lastTick = std::isfinite(roundTop) ? roundTop : largest;
        for (int k = 0; k * step <= lastTick; ++k) scale.Ticks.push_back(k * step);
    }
    const double last = scale.Ticks.back();
    // The inner limit keeps the top finite; the outer one keeps the largest value on the axis
    // where the ticks stop below it.
    scale.Top = std::max(largest, std::min(last + last / 20, std::numeric_limits<double>::max()));
    return scale;
}

}   // namespace tolvane
