// Shows one page opened from the post-training page after training the 8-3-8
// encoder, for the README's pictures and for looking at a page alone (shared
// screenshot tool): `tolvane_analysis_screens chart`, `... jitter`, `... bands`, `... weights`, `... surface`, `... probe`,
// `... report` or `... generalize`, or the pages of the run itself, `... setup`,
// `... posttraining` and `... live` or `... live-log` (a run of the setup page from seed 838, its
// error curve on a linear or logarithmic scale), with the examples folder's encoder838.net
// as the second argument. The run is repeatable: the generator's seed is pinned.
// A third argument names a file the page's "Save Picture..." writes (its
// extension says PNG, SVG or PDF) once the page is shown.

#include "FileLists.h"
#include "Generalize.h"
#include "JitterPlot.h"
#include "PatternFile.h"
#include "PlotSSEdata.h"
#include "ProbeNetwork.h"
#include "PublicStuff.h"
#include "SettingsCheck.h"
#include "TrainingRun.h"

#include "DesktopFiles.h"
#include "DialogMessageService.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "ProgramRoutes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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

// Answers every question of where to save with one path.
class OnePathFiles : public DesktopServicesFiles {
public:
    explicit OnePathFiles(QString path) : path_(std::move(path)) {}
    QString chooseFileToSave(QWidget*, const QString&, const QString&, const QString&) override
    {
        return path_;
    }

private:
    QString path_;
};

}   // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tolvane_analysis_screens "
                     "chart|jitter|bands|weights|surface|probe|report|generalize|setup|"
                     "posttraining|live|live-log ENCODER838.net [PICTURE]\n");
        return 2;
    }
    const auto state = std::make_unique<NetworkState>();
    if (!TrainEncoder(*state, argv[2])) {
        std::fprintf(stderr, "the encoder could not be trained\n");
        return 1;
    }
    DialogMessageService messages;
    Navigator navigator;
    OnePathFiles files(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    ProgramRoutes routes(navigator, messages, *state, &files);
    const QString which = QString::fromLocal8Bit(argv[1]);
    if (which == QStringLiteral("setup")) {
        routes.openSetup();
    } else if (which == QStringLiteral("live") || which == QStringLiteral("live-log")) {
        // A run of the setup page itself from seed 838, printed every 10 epochs.
        state->FreshStart = true;
        state->PatternFileName = "encoder838.net";
        routes.openSetup();
        QWidget* setup = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->findChild<QLineEdit*>(QStringLiteral("RepeatSeedBox"))) setup = window;
        setup->findChild<QLineEdit*>(QStringLiteral("SweepsBox"))->setText(QStringLiteral("3000"));
        setup->findChild<QLineEdit*>(QStringLiteral("PrintSweepsBox"))->setText(QStringLiteral("10"));
        setup->findChild<QLineEdit*>(QStringLiteral("RepeatSeedBox"))->setText(QStringLiteral("838"));
        setup->findChild<QPushButton*>(QStringLiteral("RepeatRun"))->click();
        if (which == QStringLiteral("live-log"))
            setup->findChild<QCheckBox*>(QStringLiteral("LogScaleCheck"))->click();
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
    } else if (which == QStringLiteral("surface")) {
        routes.openPicture(PictureItem::DecisionSurface);
    } else if (which == QStringLiteral("weights")) {
        routes.openPicture(PictureItem::Weights);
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
        if (which == QStringLiteral("bands"))
            page->findChild<QPushButton*>(QStringLiteral("FindBands"))->click();
    }
    if (argc > 3)
        QTimer::singleShot(500, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* save = window->findChild<QPushButton*>(QStringLiteral("SavePicture"));
                    save && window->isVisible())
                    save->click();
        });
    return QApplication::exec();
}
