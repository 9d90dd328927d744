#include "SSEChartData.h"

#include "NetworkState.h"
#include "NumberText.h"

#include <charconv>

namespace tolvane {

SSEChartData ChartDataOf(const NetworkState& state, std::string_view decimalSeparator)
{
    SSEChartData data;
    const int rows = state.SSEHistoryCount;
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
    for (int decade = 1;; decade *= 10)
        for (int factor : {1, 2, 5}) {
            const int step = factor * decade;
            if (step * room >= needed || step >= bars) return step;
        }
}

bool BarsKeepOutlines(int bars, double plotWidth) { return bars > 0 && plotWidth / bars >= 2.0; }

}   // namespace tolvane
