// How long the SSE chart page takes to open over a full history (2,000 rows):
// from loading the page to its first complete picture (offscreen), the
// median of nine openings. The goal is well under a second.

#include "Navigator.h"
#include "NetworkState.h"
#include "PlotSSEdata.h"
#include "ProgramRoutes.h"
#include "ScriptedMessageService.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tolvane;

namespace {

constexpr int Repetitions = 9;
constexpr double GoalMs = 500;

// A falling learning curve over every history row.
void FillHistory(NetworkState& state)
{
    for (int r = 1; r <= SSEHistoryRows; ++r)
        state.SSEHistory[static_cast<std::size_t>(r)] = {100.0 * (r - 1), 16.0 / (1.0 + 0.01 * r)};
    state.SSEHistoryCount = SSEHistoryRows;
}

double OpenOnceMs(NetworkState& state)
{
    ScriptedMessageService messages;
    Navigator navigator;
    ProgramRoutes routes(navigator, messages, state);
    QElapsedTimer timer;
    timer.start();
    routes.openAnalysis(AnalysisItem::SSEPlot);
    auto* page = navigator.loadedPage<PlotSSEdata>();
    QCoreApplication::processEvents();
    const QImage picture = page->grab().toImage();   // every bar and label drawn once
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (picture.isNull()) std::fprintf(stderr, "the page drew nothing\n");
    navigator.endProgram();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

}   // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto state = std::make_unique<NetworkState>();
    FillHistory(*state);
    OpenOnceMs(*state);   // fonts and plugins load on the first opening
    std::vector<double> times;
    for (int i = 0; i < Repetitions; ++i) times.push_back(OpenOnceMs(*state));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("SSE chart page, 2,000 bars: opens in %.1f ms (median of %d; fastest %.1f, slowest %.1f); "
                "goal under %.0f ms %s\n",
                median, Repetitions, times.front(), times.back(), GoalMs, median < GoalMs ? "met" : "missed");
    return 0;
}
