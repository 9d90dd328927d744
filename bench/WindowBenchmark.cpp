// How much of the engine's speed a training run keeps inside the setup page:
// the 8-3-8 encoder trained with printouts every 100 epochs, once by the run
// alone and once through the page (offscreen), which repaints between slices
// and listens for "Stop Training". Prints the medians and their ratio.

#include "ControlNames.h"
#include "Multilayer.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "ScriptedMessageService.h"
#include "TrainingRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvane;

namespace {

constexpr int Epochs = 200000;
constexpr int PrintInterval = 100;
constexpr int Repetitions = 5;

NetworkState Encoder()
{
    NetworkState state;
    state.NumInputs = state.NumOutputs = 8;
    state.NumHidden = 3;
    state.NumPatterns = 8;
    state.NumTargets = 64;
    state.InputPatterns.Dimension(8, 8);
    state.DesiredOutputs.Dimension(8, 8);
    state.OutputResponses.Dimension(8, 8);
    state.HiddenResponses.Dimension(8, 3);
    state.PatternOrder.assign(9, 0);
    for (int p = 1; p <= 8; ++p) state.InputPatterns(p, p) = state.DesiredOutputs(p, p) = 1;
    state.PatternFileName = "encoder838.net";
    state.FreshStart = true;
    DimensionLayers(state);
    state.Random.PinSeed(5);
    return state;
}

double EngineAlone()
{
    NetworkState state = Encoder();
    state.LearningRate = 0.5;
    state.HitCriterion = 0;   // never all hits: the run goes to its maximum
    state.StopAtMaxEpochs = true;
    state.StopOnAllHits = true;
    state.MaxEpochs = Epochs;
    state.PrintInterval = PrintInterval;
    RandomizeWeights(state);
    RandomizeThresholds(state);
    QElapsedTimer clock;
    clock.start();
    TrainingRun run(state);
    if (run.Begin()) return -1;
    while (!run.Stopped())
        if (run.RunEpoch()) return -1;
    run.Finish();
    return clock.nsecsElapsed() / 1e9;
}

double ThroughThePage()
{
    NetworkState state = Encoder();
    ScriptedMessageService messages;
    Navigator navigator;
    auto* page = navigator.load<Multilayer>(PageServices{navigator, messages}, state);
    page->showPage();
    findControl<QLineEdit>(page, "SweepsBox")->setText(QString::number(Epochs));
    findControl<QLineEdit>(page, "PrintSweepsBox")->setText(QString::number(PrintInterval));
    findControl<QLineEdit>(page, "MinErrorBox")->setText("0");
    QElapsedTimer clock;
    clock.start();
    findControl<QPushButton>(page, "StartTraining")->click();
    while (page->trainingRunning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (state.EpochCount != Epochs || !messages.messages().isEmpty()) return -1;
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    std::vector<double> alone, page;
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
        alone.push_back(EngineAlone());
        page.push_back(ThroughThePage());
        if (alone.back() < 0 || page.back() < 0) {
            std::fprintf(stderr, "a run did not go to its end\n");
            return 1;
        }
    }
    const double engineSeconds = Median(alone);
    const double pageSeconds = Median(page);
    std::printf("8-3-8 encoder, %d epochs, printouts every %d (medians of %d runs)\n", Epochs, PrintInterval,
                Repetitions);
    std::printf("  run alone:        %.3f s  (%.0f epochs/s)\n", engineSeconds, Epochs / engineSeconds);
    std::printf("  through the page: %.3f s  (%.0f epochs/s)\n", pageSeconds, Epochs / pageSeconds);
    std::printf("  the page keeps %.1f%% of the engine's speed (goal: at least 90%%)\n",
                100 * engineSeconds / pageSeconds);
    return 0;
}
