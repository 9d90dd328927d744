// The error curve beside the setup page's status boxes: after a run it holds
// the SSE of every printout (read independently from the state's history),
// a continued run extends it and a fresh start begins it afresh; the
// logarithmic scale draws an SSE of 0 at a floor and says so; the panel hides
// and shows, and both choices are remembered; the curve saves as a picture.

#include "../analysis/AnalysisWorld.h"

#include "LiveCurve.h"
#include "Multilayer.h"
#include "PageFrame.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "ProgramMemory.h"
#include "RunDriver.h"
#include "TestMultilayer.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace tolvane;
using namespace pagetest;

class tst_LiveCurve : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void curveHoldsEveryPrintoutOfARun();
    void continuedRunExtendsTheCurve();
    void freshStartBeginsTheCurveAfresh();
    void curveOutlivesTheHistoryAcrossTheTestPage();
    void curveIsRedrawnWithTheBoxesNotMoreOften();
    void networkPutBackToItsStartShowsItsOwnPoint();
    void pageControlsStayOnTheirDesignSurface();
    void scalesPlaceThePointsByTheirSSE_data();
    void scalesPlaceThePointsByTheirSSE();
    void hidingAndTheScaleAreRemembered();
    void curveIsSavedAsPicture_data();
    void curveIsSavedAsPicture();

private:
    Multilayer* openSetupPage(PageWorld& world);
    void train(const QString& button, const QString& sweeps, const QString& printSweeps);
    // The distinct epochs of the SSE history, in order: what the curve must hold.
    std::vector<CurvePoint> historyOfState() const;

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    Multilayer* setup_ = nullptr;
};

void tst_LiveCurve::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_LiveCurve::init()
{
    directory_ = std::make_unique<PatternFileDirectory>();
    world_ = std::make_unique<PageWorld>();
    setup_ = openSetupPage(*world_);
}

void tst_LiveCurve::cleanup()
{
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

Multilayer* tst_LiveCurve::openSetupPage(PageWorld& world)
{
    NetworkState& state = *world.state;
    const auto error = ReadPatternFile(state, QDir(directory_->path()).filePath("xor.net").toStdString());
    if (error) qFatal("xor.net: %s", error->Message.c_str());
    state.PatternFileName = "xor.net";
    state.FreshStart = true;
    state.Random.PinSeed(7);
    return world.loadAndShow<Multilayer>();
}

void tst_LiveCurve::train(const QString& button, const QString& sweeps, const QString& printSweeps)
{
    requireControl<QLineEdit>(setup_, "SweepsBox")->setText(sweeps);
    requireControl<QLineEdit>(setup_, "PrintSweepsBox")->setText(printSweeps);
    clickOn(requireControl<QPushButton>(setup_, button));
    if (!waitUntil([this] { return !setup_->trainingRunning(); })) qWarning("the run did not end");
}

std::vector<CurvePoint> tst_LiveCurve::historyOfState() const
{
    const NetworkState& state = *world_->state;
    std::vector<CurvePoint> rows;
    for (int row = 1; row <= state.SSEHistoryCount; ++row) {
        const CurvePoint point{static_cast<std::int64_t>(state.SSEHistory[row].Epoch),
                               state.SSEHistory[row].SSE};
        if (rows.empty() || rows.back().Epoch != point.Epoch) rows.push_back(point);
    }
    return rows;
}

// 95 epochs printed every 10: epoch 0, the nine printouts and the end, as the
// history records them; all of them are drawn.
void tst_LiveCurve::curveHoldsEveryPrintoutOfARun()
{
    train("StartTraining", "95", "10");
    const std::vector<CurvePoint> history = historyOfState();
    QCOMPARE(history.size(), std::size_t{11});
    QCOMPARE(setup_->errorCurve().Points(), history);
    LiveCurve* canvas = requireControl<LiveCurve>(setup_, "LiveCurve");
    QCOMPARE(canvas->plottedPoints(canvas->size()).size(), history.size());
    QVERIFY(canvas->note().isEmpty());
}

void tst_LiveCurve::continuedRunExtendsTheCurve()
{
    train("StartTraining", "40", "10");
    const std::vector<CurvePoint> first = setup_->errorCurve().Points();
    QCOMPARE(first.size(), std::size_t{5});
    train("Continue", "25", "10");
    const std::vector<CurvePoint> extended = setup_->errorCurve().Points();
    QCOMPARE(extended, historyOfState());
    // Epochs 0..40, then the continued run's printouts at 50 and 60 and its end at 65.
    QCOMPARE(extended.size(), std::size_t{8});
    QVERIFY(std::equal(first.begin(), first.end(), extended.begin()));
    QCOMPARE(extended.back().Epoch, 65);
}

void tst_LiveCurve::freshStartBeginsTheCurveAfresh()
{
    train("StartTraining", "60", "10");
    train("StartTraining", "20", "5");
    const std::vector<CurvePoint> fresh = setup_->errorCurve().Points();
    QCOMPARE(fresh, historyOfState());
    QCOMPARE(fresh.size(), std::size_t{5});
    QCOMPARE(fresh.back().Epoch, 20);
}

// 2,500 printouts, more than the history's 2,000 rows: the curve holds all of
// them, and measuring every pattern on the post-training page and coming back
// to continue leaves it as it was.
void tst_LiveCurve::curveOutlivesTheHistoryAcrossTheTestPage()
{
    requireControl<QCheckBox>(setup_, "Check1", 1)->setChecked(false);
    train("StartTraining", "2500", "1");
    const NetworkState& state = *world_->state;
    QCOMPARE(int(state.SSEHistoryCount), 2000);
    const std::vector<CurvePoint> before = setup_->errorCurve().Points();
    QCOMPARE(setup_->errorCurve().Added(), 2501);
    QCOMPARE(before.back(), (CurvePoint{2500, state.TotalSSE}));

    clickOn(requireControl<QPushButton>(setup_, "TestRecall"));
    auto* test = qobject_cast<TestMultilayer*>(world_->navigator.activePage());
    QVERIFY(test);
    auto* list = requireControl<QListWidget>(test, "ContinueList");
    list->setCurrentRow(1);   // keep the weights and continue
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(setup_));
    QCOMPARE(setup_->errorCurve().Points(), before);
    QCOMPARE(setup_->errorCurve().Added(), 2501);
}

// 300 printouts over a few slices: the curve is drawn at most once for every
// slice that showed a printout in the boxes, and once at the end.
void tst_LiveCurve::curveIsRedrawnWithTheBoxesNotMoreOften()
{
    requireControl<QCheckBox>(setup_, "Check1", 1)->setChecked(false);
    auto* driver = setup_->findChild<RunDriver*>();
    QVERIFY(driver);
    int slicesWithPrintouts = 0;
    connect(driver, &RunDriver::progressed, this, [&](int, const RunStatus* printout) {
        if (printout != nullptr) ++slicesWithPrintouts;
    });
    LiveCurve* canvas = requireControl<LiveCurve>(setup_, "LiveCurve");
    QVERIFY(QTest::qWaitForWindowExposed(setup_));
    QCoreApplication::processEvents();
    const int paintsBefore = canvas->paintCount();
    train("StartTraining", "300000", "1000");
    QCoreApplication::processEvents();
    const int paints = canvas->paintCount() - paintsBefore;
    QCOMPARE(setup_->errorCurve().Added(), 301);
    QVERIFY2(paints >= 1 && paints <= slicesWithPrintouts + 1,
             qPrintable(
                 QStringLiteral("%1 paints, %2 slices with printouts").arg(paints).arg(slicesWithPrintouts)));
}

// "Reset To The Same Starting Weights" puts back the network of epoch 0: its
// curve is that epoch's SSE alone, as its history is.
void tst_LiveCurve::networkPutBackToItsStartShowsItsOwnPoint()
{
    train("StartTraining", "30", "10");
    const CurvePoint start = setup_->errorCurve().First();
    clickOn(requireControl<QPushButton>(setup_, "ResetStartWeights"));
    QCOMPARE(setup_->errorCurve().Points(), std::vector<CurvePoint>{start});
    QCOMPARE(setup_->errorCurve().Points(), historyOfState());
}

// The panel sits beside the frame, not on the page's design surface, which keeps its size.
void tst_LiveCurve::pageControlsStayOnTheirDesignSurface()
{
    auto* panel = requireControl<LiveCurvePanel>(setup_, "LiveCurvePanel");
    QVERIFY(!setup_->content()->isAncestorOf(panel));
    QCOMPARE(setup_->content()->size(), twipsToPixels(QSize(14265, 9735), setup_->screen()));
    QVERIFY(panel->curveShown());
    QCOMPARE(requireControl<QPushButton>(setup_, "SaveCurvePicture")->text(),
             QStringLiteral("Save Picture..."));
    QCOMPARE(requireControl<QCheckBox>(setup_, "LogScaleCheck")->text(), QStringLiteral("Logarithmic Scale"));
}

void tst_LiveCurve::scalesPlaceThePointsByTheirSSE_data()
{
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("note");
    // SSE 4, 0.5 and 0 at epochs 0, 10 and 20. How far below the first point
    // the third lies, over how far the second does: linear (4 - 0) / (4 - 0.5);
    // logarithmic, with 0 drawn at a tenth of 0.5: log(4 / 0.05) / log(4 / 0.5).
    QTest::newRow("linear") << false << 4.0 / 3.5 << QString();
    QTest::newRow("logarithmic") << true
                                 << std::log(80.0)
            / std::log(8.0) << QStringLiteral("An SSE of 0 is drawn at 0.05: a logarithmic scale has no 0.");
}

void tst_LiveCurve::scalesPlaceThePointsByTheirSSE()
{
    QFETCH(bool, logarithmic);
    QFETCH(double, ratio);
    QFETCH(QString, note);
    ErrorCurve curve;
    curve.Add(0, 4);
    curve.Add(10, 0.5);
    curve.Add(20, 0);
    LiveCurve canvas(nullptr, curve);
    canvas.setLogarithmic(logarithmic);
    const std::vector<QPointF> points = canvas.plottedPoints(QSize(400, 300));
    QCOMPARE(points.size(), std::size_t{3});
    for (const QPointF& point : points) QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
    QVERIFY(points[2].y() > points[1].y() && points[1].y() > points[0].y());
    QVERIFY(std::abs((points[2].y() - points[0].y()) / (points[1].y() - points[0].y()) - ratio) < 1e-9);
    // The epochs are evenly spaced across.
    QVERIFY(std::abs((points[1].x() - points[0].x()) - (points[2].x() - points[1].x())) < 1e-9);
    QCOMPARE(canvas.note(), note);
}

void tst_LiveCurve::hidingAndTheScaleAreRemembered()
{
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("Tolvane.ini"));
    {
        ProgramMemory memory(settings);
        auto world = std::make_unique<PageWorld>();
        world->routes.useProgramMemory(memory);
        Multilayer* setup = openSetupPage(*world);
        auto* panel = requireControl<LiveCurvePanel>(setup, "LiveCurvePanel");
        QVERIFY(panel->curveShown());
        const int shownWidth = setup->width();
        clickOn(requireControl<QToolButton>(setup, "CurveToggle"));
        QVERIFY(!panel->curveShown());
        QVERIFY(setup->width() < shownWidth);
        clickOn(requireControl<QCheckBox>(setup, "LogScaleCheck"));
        QVERIFY(requireControl<LiveCurve>(setup, "LiveCurve")->logarithmic());
        world.reset();
        destroyUnloadedPages();
    }
    ProgramMemory memory(settings);
    auto world = std::make_unique<PageWorld>();
    world->routes.useProgramMemory(memory);
    Multilayer* setup = openSetupPage(*world);
    auto* panel = requireControl<LiveCurvePanel>(setup, "LiveCurvePanel");
    QVERIFY(!panel->curveShown());
    QVERIFY(requireControl<QCheckBox>(setup, "LogScaleCheck")->isChecked());
    QVERIFY(requireControl<LiveCurve>(setup, "LiveCurve")->logarithmic());
    clickOn(requireControl<QToolButton>(setup, "CurveToggle"));
    QVERIFY(panel->curveShown());
    QCOMPARE(memory.choice(QStringLiteral("setup/errorCurveShown")), std::optional<bool>(true));
}

void tst_LiveCurve::curveIsSavedAsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QStringLiteral("curve.png");
    QTest::newRow("SVG") << QStringLiteral("curve.svg");
    QTest::newRow("PDF") << QStringLiteral("curve.pdf");
}

void tst_LiveCurve::curveIsSavedAsPicture()
{
    QFETCH(QString, name);
    train("StartTraining", "50", "10");
    QTemporaryDir folder;
    world_->files.setSaveAnswer(folder.filePath(name));
    clickOn(requireControl<QPushButton>(setup_, "SaveCurvePicture"));
    QVERIFY(world_->messages.messages().isEmpty());
    const QSize shown = requireControl<LiveCurve>(setup_, "LiveCurve")->size();
    const QString problem = analysistest::savedPictureProblem(folder.filePath(name), shown,
                                                              QStringLiteral("Total SSE At Each Printout"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(tst_LiveCurve)
#include "tst_livecurve.moc"
