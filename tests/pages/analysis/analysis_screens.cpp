// Shows one page opened from the post-training page after training the 8-3-8
// encoder, for the README's pictures and for looking at a page alone (shared
// screenshot tool): `tolvane_analysis_screens chart`, `... jitter`, `... probe`,
// `... report` or `... generalize`, or the pages of the run itself, `... setup`
// and `... posttraining`, with the examples folder's encoder838.net
// as the second argument. The run is repeatable: the generator's seed is pinned.

#include "FileLists.h"
#include "Generalize.h"
#include "JitterPlot.h"
#include "PatternFile.h"
#include "PlotSSEdata.h"
#include "ProbeNetwork.h"
#include "PublicStuff.h"
#include "SettingsCheck.h"
#include "TrainingRun.h"

#include "DialogMessageService.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "ProgramRoutes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <memory>

using namespace tolvane;

namespace {

bool TrainEncoder(NetworkState& state, const char* file)
{
    if (ReadPatternFile(state, file)) return false;
    DimensionLayers(state);
    state.NetworkType = "IntDev";
    state.FreshStart = true;
    SettingsInput settings;
    settings.StopOnAllHits = false;
    settings.Sweeps = {3000, "3000"};
    settings.PrintSweeps = {25, "25"};
    settings.MinError = {0.01, "0.01"};
    settings.LearningRate = {0.5, "0.5"};
    settings.HiddenUnits = {3, "3"};
    if (IsRefusal(ValidateSettings(state, settings).Outcome)) return false;
    state.MinStartWeight = -0.5;
    state.MaxStartWeight = 0.5;
    state.Random.PinSeed(838);
    RandomizeWeights(state);
    RandomizeThresholds(state);
    TrainingRun run(state);
    if (run.Begin()) return false;
    while (!run.Stopped())
        if (run.RunEpoch()) return false;
    run.Finish();
    return !MeasureResponses(state);
}

}   // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: tolvane_analysis_screens chart|jitter|probe|report|generalize|setup|posttraining "
            "ENCODER838.net\n");
        return 2;
    }
    const auto state = std::make_unique<NetworkState>();
    if (!TrainEncoder(*state, argv[2])) {
        std::fprintf(stderr, "the encoder could not be trained\n");
        return 1;
    }
    DialogMessageService messages;
    Navigator navigator;
    ProgramRoutes routes(navigator, messages, *state);
    const QString which = QString::fromLocal8Bit(argv[1]);
    if (which == QStringLiteral("setup")) {
        routes.openSetup();
    } else if (which == QStringLiteral("posttraining")) {
        routes.openSetup();
        routes.openPostTraining();
    } else if (which == QStringLiteral("chart")) {
        routes.openAnalysis(AnalysisItem::SSEPlot);
    } else if (which == QStringLiteral("probe")) {
        routes.openAnalysis(AnalysisItem::Probe);
        auto* page = navigator.loadedPage<ProbeNetwork>();
        for (const char* pattern : {"3", "8"}) {
            page->findChild<QLineEdit*>(QStringLiteral("PatternBox"))->setText(QString::fromLatin1(pattern));
            page->findChild<QPushButton*>(QStringLiteral("PatternOK"))->click();
        }
    } else if (which == QStringLiteral("report")) {
        routes.openAnalysis(AnalysisItem::TextSummary);
    } else if (which == QStringLiteral("generalize")) {
        // With the encoder's own file checked, so its information shows.
        routes.openGeneralisation();
        auto* files = navigator.loadedPage<Generalize>()->findChild<FileList*>(QStringLiteral("File2"));
        QObject::connect(files, &FileList::loaded, files, [files] {
            if (files->selectFile(QStringLiteral("encoder838.net")))
                emit files->fileDoubleClicked(QStringLiteral("encoder838.net"));
        });
    } else {
        routes.openAnalysis(AnalysisItem::JitterPlots);
        auto* page = navigator.loadedPage<JitterPlot>();
        page->findChild<QPushButton*>(QStringLiteral("PatternOK"))->click();
        page->findChild<QPushButton*>(QStringLiteral("Darken"))->click();
    }
    return QApplication::exec();
}
