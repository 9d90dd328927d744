// The training run on the setup page and the post-training page: the
// settings check's messages and write-backs, a run's printouts, history and
// final displays (the same numbers as the run without any window), stopping,
// continuing, an arithmetic fault, and every way on from the post-training page.

#include "ControlNames.h"
#include "FileLists.h"
#include "Generalize.h"
#include "LoadFile.h"
#include "Multilayer.h"
#include "NumberText.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "PublicStuff.h"
#include "RunDriver.h"
#include "SaveResults.h"
#include "TestMultilayer.h"
#include "TextDisplay.h"
#include "TrainingRun.h"
#include "WorkflowText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace tolvane;
using namespace pagetest;

class tst_Training : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsCheckMessages_data();
    void settingsCheckMessages();
    void notANumberGivesTheErrorReport();
    void typedNumbersReachTheCheckAsTheBoxesReadThem_data();
    void typedNumbersReachTheCheckAsTheBoxesReadThem();
    void badlyGroupedNumberIsQuotedAsTyped();
    void freshRunShowsWhatTheRunWithoutAWindowGives();
    void runEndingOnAPrintoutRecordsItTwice();
    void continuedRunTrainsTheFurtherEpochs();
    void stopEndsARunThatWouldNotEnd();
    void inputsAreLockedDuringARun();
    void closingTheWindowStopsTheRunFirst();
    void faultIsReportedAndTheProgramGoesOn();
    void postTrainingPageMeasuresEveryPattern();
    void postTrainingListsNeedASelection();
    void resetWeightsAndTrainAgain();
    void keepWeightsAndContinue();
    void trainANewNetworkOnANewProblem();
    void exitProgramClosesBothPages();
    void saveSummaryOpensTheReportPage();
    void testOnANewProblemThenTrainOn();
    void refusedStartLeavesTheTrainedNetwork();
    void testRecallAgainBringsTheOnePageOnTop();
    void windowActivationMeasuresAfreshOncePerActivation();
    void stopEndsAtTheEpochWhereTheClickIsSeen();
    void startFaultKeepsNothingOfTheLastRun_data();
    void startFaultKeepsNothingOfTheLastRun();
    void continuedRunsProgressBarCountsTheFurtherEpochs();
    void enterActsOnTheSelectedItem();
    void enterWithNoItemAsksForOne();
    void postTrainingPageOpensWithNothingChosen();
    void postTrainingFaultIsShownOnceAndStoresNoInfinity();

private:
    Multilayer* openSetupPage();
    template <typename T = QWidget>
    T* control(QWidget* page, const QString& name, int index = -1) const
    {
        return requireControl<T>(page, name, index);
    }
    void setBoxes(const QString& sweeps, const QString& printSweeps);
    void clickAndWait(const QString& button);
    QString box(int index) const
    {
        return control<TextDisplay>(setup_, QStringLiteral("Picture1"), index)->text();
    }
    QColor boxColour(int index) const
    {
        return control<TextDisplay>(setup_, QStringLiteral("Picture1"), index)->background();
    }
    TestMultilayer* openTestPage();
    void doubleClickItem(QListWidget* list, int row);

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    Multilayer* setup_ = nullptr;
};

void tst_Training::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_Training::init()
{
    directory_ = std::make_unique<PatternFileDirectory>();
    world_ = std::make_unique<PageWorld>();
    setup_ = openSetupPage();
}

void tst_Training::cleanup()
{
    QLocale::setDefault(QLocale::c());
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

Multilayer* tst_Training::openSetupPage()
{
    NetworkState& state = *world_->state;
    const auto error = ReadPatternFile(state, QDir(directory_->path()).filePath("xor.net").toStdString());
    if (error) qFatal("xor.net: %s", error->Message.c_str());
    state.PatternFileName = "xor.net";
    state.FreshStart = true;
    state.Random.PinSeed(99);
    return world_->loadAndShow<Multilayer>();
}

void tst_Training::setBoxes(const QString& sweeps, const QString& printSweeps)
{
    control<QLineEdit>(setup_, "SweepsBox")->setText(sweeps);
    control<QLineEdit>(setup_, "PrintSweepsBox")->setText(printSweeps);
}

void tst_Training::clickAndWait(const QString& button)
{
    clickOn(control<QPushButton>(setup_, button));
    PAGETEST_WAIT_VERIFY(!setup_->trainingRunning());
}

void tst_Training::settingsCheckMessages_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("writtenBack");

    QTest::newRow("no epochs") << "SweepsBox"
                               << "0"
                               << "Maximum number of training epochs must be greater than zero."
                               << "Maximum Epochs"
                               << "1";
    QTest::newRow("negative rate") << "LRateBox"
                                   << "-1"
                                   << "Learning rate cannot be negative"
                                   << "Learning Rate"
                                   << "0.10";
    QTest::newRow("negative hidden") << "HiddenUnitsBox"
                                     << "-2"
                                     << "Number of hidden units cannot be negative."
                                     << "Hidden Units"
                                     << "2";
    QTest::newRow("interval rounds to 0")
        << "PrintSweepsBox"
        << "0.3"
        << "The number of epochs between printouts must be from 1 to 32,767."
        << "Printout Interval"
        << "1";
    QTest::newRow("epochs round to 0") << "SweepsBox"
                                       << "0.4"
                                       << "Maximum number of training epochs must be at least 1."
                                       << "Maximum Epochs"
                                       << "1";
}

void tst_Training::settingsCheckMessages()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, writtenBack);

    control<QLineEdit>(setup_, box)->setText(typed);
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QVERIFY(!setup_->trainingRunning());
    QCOMPARE(world_->messages.messages().size(), 1);
    const Message shown = world_->messages.messages().first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    QCOMPARE(control<QLineEdit>(setup_, box)->text(), writtenBack);
    QCOMPARE(world_->state->EpochCount, 0);
    QVERIFY(!control<QPushButton>(setup_, "TestRecall")->isVisible());
}

void tst_Training::notANumberGivesTheErrorReport()
{
    control<QCheckBox>(setup_, "Check1", 0)->setChecked(false);
    control<QCheckBox>(setup_, "Check1", 1)->setChecked(false);
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QCOMPARE(world_->messages.messages().last().title, QStringLiteral("No stopping method set"));
    QVERIFY(control<QCheckBox>(setup_, "Check1", 0)->isChecked());
    QVERIFY(control<QCheckBox>(setup_, "Check1", 1)->isChecked());

    control<QLineEdit>(setup_, "MinErrorBox")->setText("a lot");
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    const Message report = world_->messages.messages().last();
    QVERIFY(report.text.startsWith("This version of the code has encountered an error.\r"));
    QVERIFY(report.text.contains("\"a lot\""));
    QCOMPARE(report.icon, MessageIcon::None);
    QVERIFY(!setup_->trainingRunning());
    QCOMPARE(world_->state->EpochCount, 0);
}

// The check takes the numbers the page reads, so what a box means is what the
// spin buttons and the sliders make of it too: in the system's notation first,
// then in C notation.
void tst_Training::typedNumbersReachTheCheckAsTheBoxesReadThem_data()
{
    QTest::addColumn<QLocale::Language>("system");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("setting");

    const auto c = QLocale::C;
    const auto german = QLocale::German;
    QTest::newRow("grouped epochs") << c << "SweepsBox"
                                    << "1,000" << 1000.0;
    QTest::newRow("grouped criterion") << c << "MinErrorBox"
                                       << "1,000" << 1000.0;
    QTest::newRow("comma rate on a comma system") << german << "LRateBox"
                                                  << "0,25" << 0.25;
    QTest::newRow("C rate on a comma system") << german << "LRateBox"
                                              << "0.25" << 0.25;
    QTest::newRow("comma is the decimal there") << german << "LRateBox"
                                                << "1,000" << 1.0;
    QTest::newRow("blanks around the interval") << c << "PrintSweepsBox"
                                                << " 50 " << 50.0;
    QTest::newRow("hidden units with an exponent") << c << "HiddenUnitsBox"
                                                   << "3e0" << 3.0;
}

void tst_Training::typedNumbersReachTheCheckAsTheBoxesReadThem()
{
    QFETCH(QLocale::Language, system);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(double, setting);

    QLocale::setDefault(QLocale(system));
    setBoxes("20", "10");
    control<QLineEdit>(setup_, box)->setText(typed);
    clickAndWait("StartTraining");
    QVERIFY(world_->messages.messages().isEmpty());
    const NetworkState& state = *world_->state;
    const QMap<QString, double> settings{{"SweepsBox", state.MaxEpochs},
                                         {"MinErrorBox", state.HitCriterion},
                                         {"LRateBox", state.LearningRate},
                                         {"PrintSweepsBox", state.PrintInterval},
                                         {"HiddenUnitsBox", state.NumHidden}};
    QCOMPARE(settings.value(box), setting);
    QCOMPARE(control<QLineEdit>(setup_, box)->text(), typed);   // an accepted box is left as typed
}

void tst_Training::badlyGroupedNumberIsQuotedAsTyped()
{
    control<QLineEdit>(setup_, "LRateBox")->setText("1,5");
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QVERIFY(!setup_->trainingRunning());
    const Message report = world_->messages.messages().last();
    QVERIFY(report.text.contains("The box for the learning rate does not hold a number: \"1,5\"."));
}

void tst_Training::freshRunShowsWhatTheRunWithoutAWindowGives()
{
    setBoxes("300", "100");
    // The same network trained by the run alone, from the same start.
    NetworkState alone = *world_->state;
    alone.FreshStart = true;
    alone.StopAtMaxEpochs = true;
    alone.StopOnAllHits = true;
    alone.MaxEpochs = 300;
    alone.PrintInterval = 100;
    alone.HitCriterion = 0.01;
    alone.LearningRate = 0.5;
    RandomizeWeights(alone);
    RandomizeThresholds(alone);
    TrainingRun run(alone);
    QVERIFY(!run.Begin());
    while (!run.Stopped()) QVERIFY(!run.RunEpoch());
    const StatusLines final = StatusText(run.Finish(), {});

    clickAndWait("StartTraining");
    const NetworkState& state = *world_->state;
    QCOMPARE(state.EpochCount, alone.EpochCount);
    QVERIFY(state.InputHiddenWeights == alone.InputHiddenWeights);
    QVERIFY(state.HiddenOutputWeights == alone.HiddenOutputWeights);
    QCOMPARE(state.TotalSSE, alone.TotalSSE);
    QCOMPARE(state.SSEHistoryCount, alone.SSEHistoryCount);
    for (int row = 1; row <= state.SSEHistoryCount; ++row) {
        QCOMPARE(state.SSEHistory[row].Epoch, alone.SSEHistory[row].Epoch);
        QCOMPARE(state.SSEHistory[row].SSE, alone.SSEHistory[row].SSE);
    }
    for (int index = 1; index <= 5; ++index) QCOMPARE(box(index), QString::fromStdString(final[index]));
    QCOMPARE(boxColour(4), state.HitCount == state.NumTargets ? QColor(0, 255, 0) : QColor(255, 0, 0));
    QVERIFY(control<QPushButton>(setup_, "TestRecall")->isVisible());
    QVERIFY(control<QPushButton>(setup_, "Continue")->isVisible());
    QVERIFY(!control<QPushButton>(setup_, "StopTraining")->isVisible());
    QVERIFY(!control<QProgressBar>(setup_, "EpochProgress")->isVisible());
}

void tst_Training::runEndingOnAPrintoutRecordsItTwice()
{
    setBoxes("20", "10");
    control<QCheckBox>(setup_, "Check1", 1)->setChecked(false);
    clickAndWait("StartTraining");
    const NetworkState& state = *world_->state;
    QCOMPARE(state.SSEHistoryCount, 4);
    QCOMPARE(state.SSEHistory[1].Epoch, 0.0);
    QCOMPARE(state.SSEHistory[2].Epoch, 10.0);
    QCOMPARE(state.SSEHistory[3].Epoch, 20.0);
    QCOMPARE(state.SSEHistory[4].Epoch, 20.0);
    QCOMPARE(box(1), QStringLiteral("Epochs: 20"));
    // The change of the last printout, from epoch 10 to 20; a falling error is green.
    const double change = state.SSEHistory[2].SSE - state.SSEHistory[3].SSE;
    QCOMPARE(box(3), QString::fromStdString("Change in SSE: " + FormatScientific(change)));
    QCOMPARE(boxColour(3), change > 0 ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void tst_Training::continuedRunTrainsTheFurtherEpochs()
{
    setBoxes("50", "20");
    control<QCheckBox>(setup_, "Check1", 1)->setChecked(false);
    clickAndWait("StartTraining");
    QCOMPARE(world_->state->EpochCount, 50);
    const int rowsAfterFirst = world_->state->SSEHistoryCount;

    setBoxes("30", "20");
    clickAndWait("Continue");
    QCOMPARE(world_->state->EpochCount, 80);
    QVERIFY(!world_->state->FreshStart);
    // Rows 0, 20, 40, closing 50; then 70 and the closing 80.
    QCOMPARE(rowsAfterFirst, 4);
    QCOMPARE(world_->state->SSEHistoryCount, 6);
    QCOMPARE(world_->state->SSEHistory[5].Epoch, 70.0);
    QCOMPARE(world_->state->SSEHistory[6].Epoch, 80.0);
    QCOMPARE(box(1), QStringLiteral("Epochs: 80"));
}

void tst_Training::stopEndsARunThatWouldNotEnd()
{
    // Only the all-hits rule with a criterion of 0: no output is ever a hit.
    control<QCheckBox>(setup_, "Check1", 0)->setChecked(false);
    control<QLineEdit>(setup_, "MinErrorBox")->setText("0");
    setBoxes("1000", "10000");   // few history rows, far from the 2,000-row cap
    auto* driver = setup_->findChild<RunDriver*>();
    QSignalSpy progressed(driver, &RunDriver::progressed);
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QVERIFY(setup_->trainingRunning());
    QVERIFY(progressed.wait(WaitBound));
    QVERIFY(control<QPushButton>(setup_, "StopTraining")->isVisible());
    clickOn(control<QPushButton>(setup_, "StopTraining"));
    PAGETEST_WAIT_VERIFY(!setup_->trainingRunning());

    const NetworkState& state = *world_->state;
    QVERIFY(state.EpochCount > 0);
    QCOMPARE(state.HitCount, 0);
    QCOMPARE(state.SSEHistory[state.SSEHistoryCount].Epoch, double(state.EpochCount));
    QCOMPARE(box(1), QStringLiteral("Epochs: %1").arg(state.EpochCount));
    QCOMPARE(boxColour(4), QColor(255, 0, 0));
    QVERIFY(control<QPushButton>(setup_, "Continue")->isVisible());
    QVERIFY(control<QPushButton>(setup_, "StartTraining")->isEnabled());
}

void tst_Training::inputsAreLockedDuringARun()
{
    auto* other = world_->navigator.load<CoverPage>(world_->services());
    control<QCheckBox>(setup_, "Check1", 0)->setChecked(false);
    control<QLineEdit>(setup_, "MinErrorBox")->setText("0");
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QVERIFY(setup_->trainingRunning());
    for (const char* name : {"StartTraining", "Command2", "SweepsBox", "LRateBox"})
        QVERIFY2(!control<QWidget>(setup_, name)->isEnabled(), name);
    QVERIFY(!control<QWidget>(setup_, "OptionDelta", 0)->isEnabled());
    QVERIFY(control<QWidget>(setup_, "StopTraining")->isEnabled());
    QVERIFY(!other->isEnabled());

    clickOn(control<QPushButton>(setup_, "StopTraining"));
    PAGETEST_WAIT_VERIFY(!setup_->trainingRunning());
    for (const char* name : {"StartTraining", "Command2", "SweepsBox", "LRateBox"})
        QVERIFY2(control<QWidget>(setup_, name)->isEnabled(), name);
    QVERIFY(other->isEnabled());
}

void tst_Training::closingTheWindowStopsTheRunFirst()
{
    control<QCheckBox>(setup_, "Check1", 0)->setChecked(false);
    control<QLineEdit>(setup_, "MinErrorBox")->setText("0");
    QSignalSpy ended(&world_->navigator, &Navigator::programEnded);
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QVERIFY(setup_->trainingRunning());
    setup_->close();
    QVERIFY(!world_->navigator.isLoaded(setup_));
    PAGETEST_WAIT_COMPARE(ended.count(), 1);
    const NetworkState& state = *world_->state;
    QCOMPARE(state.SSEHistory[state.SSEHistoryCount].Epoch, double(state.EpochCount));
}

void tst_Training::faultIsReportedAndTheProgramGoesOn()
{
    control<QLineEdit>(setup_, "LRateBox")->setText("1e306");
    setBoxes("1000", "100");
    clickAndWait("StartTraining");
    const Message shown = world_->messages.messages().last();
    const int epoch = world_->state->EpochCount;
    QVERIFY(epoch >= 1 && epoch < 1000);
    QVERIFY2(shown.text.startsWith(QStringLiteral("Training stopped at epoch %1: ").arg(epoch)),
             qPrintable(shown.text));
    QVERIFY(shown.text.endsWith("A smaller learning rate may help."));
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    QVERIFY(control<QPushButton>(setup_, "Continue")->isVisible());
    QVERIFY(control<QPushButton>(setup_, "TestRecall")->isVisible());
    QVERIFY(control<QWidget>(setup_, "StartTraining")->isEnabled());
    QVERIFY(world_->navigator.isLoaded(setup_));
}

TestMultilayer* tst_Training::openTestPage()
{
    setBoxes("40", "10");
    clickAndWait("StartTraining");
    clickOn(control<QPushButton>(setup_, "TestRecall"));
    auto* page = qobject_cast<TestMultilayer*>(world_->navigator.activePage());
    if (!page) qWarning("the post-training page is not on top");
    return page;
}

void tst_Training::doubleClickItem(QListWidget* list, int row)
{
    if (row >= 0) {
        list->setCurrentRow(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(row)).center());
    } else {
        list->clearSelection();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 5));
    }
}

void tst_Training::postTrainingPageMeasuresEveryPattern()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    NetworkState& state = *world_->state;
    NetworkState copy = state;
    int hits = 0;
    double sse = 0;
    for (int p = 1; p <= copy.NumPatterns; ++p) {
        QVERIFY(!PresentPattern(copy, p));
        hits += PatternHits(copy);
        sse += PatternSSE(copy);
        QCOMPARE(state.OutputResponses(p, 1), copy.OutputUnits[1].Activity);
        QCOMPARE(state.HiddenResponses(p, 2), copy.HiddenUnits[2].Activity);
    }
    QCOMPARE(int(state.HitCount), hits);
    QCOMPARE(state.TotalSSE, sse);
    QVERIFY(!control<QProgressBar>(page, "ExcelProgressBar")->isVisible());
    QCOMPARE(control<QListWidget>(page, "TestList")->count(), 5);
    QCOMPARE(control<QListWidget>(page, "ContinueList")->item(3)->text(),
             QStringLiteral("Test Current Network On A New Problem"));
}

void tst_Training::postTrainingListsNeedASelection()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    for (const char* list : {"TestList", "ContinueList"}) {
        world_->messages.clear();
        doubleClickItem(control<QListWidget>(page, list), -1);
        QCOMPARE(world_->messages.messages().size(), 1);
        QCOMPARE(world_->messages.messages().first().text,
                 QStringLiteral("No method for continuing has been selected!"));
    }
    QCOMPARE(world_->navigator.activePage(), page);
}

void tst_Training::resetWeightsAndTrainAgain()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    doubleClickItem(control<QListWidget>(page, "ContinueList"), 0);
    QVERIFY(world_->state->FreshStart);
    QVERIFY(!world_->navigator.isLoaded(page));
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(setup_));
    QCOMPARE(box(1), QString());   // a fresh start shows no run
}

void tst_Training::keepWeightsAndContinue()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    // Enter on an item does what a double-click does.
    auto* list = control<QListWidget>(page, "ContinueList");
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!world_->state->FreshStart);
    QVERIFY(!world_->navigator.isLoaded(page));
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(setup_));
    QCOMPARE(box(1), QStringLiteral("Epochs: 40"));
    clickAndWait("Continue");
    QCOMPARE(world_->state->EpochCount, 80);
}

void tst_Training::trainANewNetworkOnANewProblem()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    doubleClickItem(control<QListWidget>(page, "ContinueList"), 2);
    QVERIFY(qobject_cast<LoadFile*>(world_->navigator.activePage()));
    QVERIFY(!world_->navigator.isLoaded(page));
    QVERIFY(!world_->navigator.isLoaded(setup_));
}

void tst_Training::exitProgramClosesBothPages()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    QSignalSpy ended(&world_->navigator, &Navigator::programEnded);
    clickOn(control<QPushButton>(page, "Command2"));
    QVERIFY(!world_->navigator.isLoaded(page));
    QVERIFY(!world_->navigator.isLoaded(setup_));
    PAGETEST_WAIT_COMPARE(ended.count(), 1);
}

void tst_Training::saveSummaryOpensTheReportPage()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    doubleClickItem(control<QListWidget>(page, "TestList"), 2);
    QVERIFY(qobject_cast<SaveResults*>(world_->navigator.activePage()));
    QVERIFY(world_->navigator.isLoaded(page));
    QVERIFY(world_->messages.messages().isEmpty());
}

// The kept weights meet six patterns: the post-training page measures them
// when it is on top again, and "Continue Training" trains them further.
void tst_Training::testOnANewProblemThenTrainOn()
{
    writeFile(directory_->path(), "six.net", "1 5 2 6\n0 0 0 1 1 0 1 1 .5 .5 .25 .75\n0 1 1 0 1 1\n");
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    NetworkState& state = *world_->state;
    const NetworkState trained = state;

    doubleClickItem(control<QListWidget>(page, "ContinueList"), 3);
    auto* generalize = qobject_cast<Generalize*>(world_->navigator.activePage());
    QVERIFY(generalize);
    QVERIFY(!state.FreshStart);
    auto* files = control<FileList>(generalize, "File2");
    PAGETEST_WAIT_VERIFY(files->selectFile("six.net"));
    clickOn(control<QPushButton>(generalize, "ReadNewFile"));
    destroyUnloadedPages();

    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(page));
    QCOMPARE(state.NumPatterns, 6);
    QCOMPARE(state.NumHidden, trained.NumHidden);
    QCOMPARE(state.EpochCount, 0);
    for (int h = 1; h <= state.NumHidden; ++h)
        QCOMPARE(state.HiddenUnits[h].Threshold, trained.HiddenUnits[h].Threshold);
    for (int i = 1; i <= 2; ++i)
        for (int h = 1; h <= state.NumHidden; ++h)
            QCOMPARE(state.InputHiddenWeights(i, h), trained.InputHiddenWeights(i, h));
    NetworkState measured = state;
    QVERIFY(!MeasureResponses(measured));
    QCOMPARE(state.TotalSSE, measured.TotalSSE);
    QCOMPARE(state.HitCount, measured.HitCount);
    for (int p = 1; p <= 6; ++p) QCOMPARE(state.OutputResponses(p, 1), measured.OutputResponses(p, 1));
    QVERIFY(state.OutputResponses(6, 1) != 0.0);

    doubleClickItem(control<QListWidget>(page, "ContinueList"), 1);
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(setup_));
    clickAndWait("Continue");
    QVERIFY(state.EpochCount > 0 && state.EpochCount <= 40);
    QCOMPARE(state.NumPatterns, 6);
    QVERIFY(state.InputHiddenWeights(1, 1) != trained.InputHiddenWeights(1, 1)
            || state.HiddenOutputWeights(1, 1) != trained.HiddenOutputWeights(1, 1));
}

namespace {

// What the post-training page must hold: every pattern's responses, the hits
// and the total SSE of the network as it stands, presented again here.
bool HoldsFreshResponses(const NetworkState& state)
{
    NetworkState copy = state;
    int hits = 0;
    double sse = 0;
    for (int p = 1; p <= copy.NumPatterns; ++p) {
        if (PresentPattern(copy, p)) return false;
        hits += PatternHits(copy);
        sse += PatternSSE(copy);
        for (int k = 1; k <= copy.NumOutputs; ++k)
            if (state.OutputResponses(p, k) != copy.OutputUnits[k].Activity) return false;
        for (int j = 1; j <= copy.NumHidden; ++j)
            if (state.HiddenResponses(p, j) != copy.HiddenUnits[j].Activity) return false;
    }
    return state.HitCount == hits && state.TotalSSE == sse;
}

}   // namespace

// The steps of the report: train with direct connections, Test Recall, keep
// the weights, a learning rate of -1 and Start Training.
void tst_Training::refusedStartLeavesTheTrainedNetwork()
{
    clickOn(control<QRadioButton>(setup_, "ConnectionYes"));
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    auto* list = control<QListWidget>(page, "ContinueList");
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(setup_));

    const NetworkState before = *world_->state;
    QVERIFY(before.DirectConnections);
    clickOn(control<QRadioButton>(setup_, "ConnectionNo"));
    control<QLineEdit>(setup_, "LRateBox")->setText("-1");
    world_->messages.clear();
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QCOMPARE(world_->messages.messages().first().text, QStringLiteral("Learning rate cannot be negative"));

    const NetworkState& state = *world_->state;
    QVERIFY(state.DirectConnections);
    QVERIFY(!state.FreshStart);
    QVERIFY(state.InputOutputWeights == before.InputOutputWeights);
    QVERIFY(state.InputHiddenWeights == before.InputHiddenWeights);
    QVERIFY(state.HiddenOutputWeights == before.HiddenOutputWeights);
    QCOMPARE(state.SSEHistoryCount, before.SSEHistoryCount);
    QCOMPARE(state.EpochCount, 40);
}

void tst_Training::testRecallAgainBringsTheOnePageOnTop()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    world_->navigator.bringToTop(setup_);
    clickOn(control<QPushButton>(setup_, "TestRecall"));
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(page));
    int postTrainingPages = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TestMultilayer*>(window) && world_->navigator.isLoaded(static_cast<Page*>(window)))
            ++postTrainingPages;
    QCOMPARE(postTrainingPages, 1);
}

// Train on while the post-training page stays open, come back to it by the
// window system's activation: its responses, hits and SSE are those of the
// network as it now stands, measured once.
void tst_Training::windowActivationMeasuresAfreshOncePerActivation()
{
    QSignalSpy setupActivations(setup_, &Page::activated);
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    QSignalSpy activations(page, &Page::activated);
    PAGETEST_WAIT_VERIFY(page->isActiveWindow());   // the first showing measured before this
    QTest::qWait(20);
    QCOMPARE(activations.count(), 0);   // the window system's answer measures nothing more
    QVERIFY(HoldsFreshResponses(*world_->state));

    setup_->activateWindow();
    PAGETEST_WAIT_VERIFY(setup_->isActiveWindow());
    setBoxes("25", "5");
    clickAndWait("Continue");
    QCOMPARE(world_->state->EpochCount, 65);
    QVERIFY(!HoldsFreshResponses(*world_->state));

    page->activateWindow();
    PAGETEST_WAIT_VERIFY(page->isActiveWindow());
    QTest::qWait(20);
    QCOMPARE(activations.count(), 1);
    QVERIFY(HoldsFreshResponses(*world_->state));
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(page));
    QVERIFY(setupActivations.count() >= 1);
}

void tst_Training::stopEndsAtTheEpochWhereTheClickIsSeen()
{
    control<QCheckBox>(setup_, "Check1", 0)->setChecked(false);
    control<QLineEdit>(setup_, "MinErrorBox")->setText("0");
    setBoxes("1000", "10000");
    auto* driver = setup_->findChild<RunDriver*>();
    int epochAtClick = -1;
    connect(driver, &RunDriver::progressed, this, [&] {
        if (epochAtClick >= 0) return;
        epochAtClick = world_->state->EpochCount;
        clickOn(control<QPushButton>(setup_, "StopTraining"));
    });
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    PAGETEST_WAIT_VERIFY(!setup_->trainingRunning());
    QVERIFY(epochAtClick > 0);
    QCOMPARE(world_->state->EpochCount, epochAtClick);
    QCOMPARE(box(1), QStringLiteral("Epochs: %1").arg(epochAtClick));
}

void tst_Training::startFaultKeepsNothingOfTheLastRun_data()
{
    QTest::addColumn<QString>("rate");
    QTest::newRow("rate 0") << "0";
    QTest::newRow("rate 0.5") << "0.5";
}

// A start whose untrained network cannot be measured trains nothing: the
// history and the total SSE of the run before are not this network's, and no
// learning rate, however small, would have helped.
void tst_Training::startFaultKeepsNothingOfTheLastRun()
{
    QFETCH(QString, rate);
    setBoxes("40", "10");
    clickAndWait("StartTraining");
    NetworkState& state = *world_->state;
    QVERIFY(state.SSEHistoryCount > 1);
    state.DesiredOutputs(1, 1) = 1e200;   // as a pattern file may hold it
    control<QLineEdit>(setup_, "LRateBox")->setText(rate);
    world_->messages.clear();
    clickOn(control<QPushButton>(setup_, "StartTraining"));
    QVERIFY(!setup_->trainingRunning());
    QCOMPARE(state.SSEHistoryCount, 0);
    QVERIFY(std::isnan(state.TotalSSE));
    QCOMPARE(state.HitCount, 0);
    QCOMPARE(state.EpochCount, 0);
    QCOMPARE(world_->messages.messages().size(), 1);
    const QString shown = world_->messages.messages().first().text;
    QVERIFY2(shown.startsWith("Training stopped at epoch 0: Overflow in MeasureNetwork"), qPrintable(shown));
    QVERIFY2(shown.endsWith("\rThe values of the patterns or the weights may be too large to compute with."),
             qPrintable(shown));
}

void tst_Training::continuedRunsProgressBarCountsTheFurtherEpochs()
{
    setBoxes("50", "10");
    control<QCheckBox>(setup_, "Check1", 1)->setChecked(false);
    clickAndWait("StartTraining");
    setBoxes("30", "10");
    auto* bar = control<QProgressBar>(setup_, "EpochProgress");
    int maximumSeen = -1;
    int lastValue = -1;
    auto* driver = setup_->findChild<RunDriver*>();
    connect(driver, &RunDriver::progressed, this, [&] {
        maximumSeen = bar->maximum();
        lastValue = bar->value();
    });
    clickOn(control<QPushButton>(setup_, "Continue"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 30);
    QCOMPARE(bar->value(), 0);
    PAGETEST_WAIT_VERIFY(!setup_->trainingRunning());
    QCOMPARE(maximumSeen, 30);
    QCOMPARE(lastValue, 30);
    QCOMPARE(world_->state->EpochCount, 80);
}

// The arrow keys select as they move; an item with only the focus outline has
// not been chosen.
void tst_Training::enterActsOnTheSelectedItem()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    auto* list = control<QListWidget>(page, "ContinueList");
    list->setFocus();
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);   // outlined, not selected
    QVERIFY(list->selectedItems().isEmpty());
    world_->messages.clear();
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(world_->messages.messages().size(), 1);
    QCOMPARE(world_->messages.messages().first().text,
             QStringLiteral("No method for continuing has been selected!"));
    QVERIFY(world_->navigator.isLoaded(page));

    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(list->item(1)->isSelected());
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!world_->navigator.isLoaded(page));   // "Keep Current Weights And Continue Training"
    QVERIFY(!world_->state->FreshStart);
}

void tst_Training::enterWithNoItemAsksForOne()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    for (const char* name : {"TestList", "ContinueList"}) {
        auto* list = control<QListWidget>(page, name);
        list->setCurrentItem(nullptr);
        list->clearSelection();
        world_->messages.clear();
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(world_->messages.messages().size(), 1);
        QCOMPARE(world_->messages.messages().first().text,
                 QStringLiteral("No method for continuing has been selected!"));
    }
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(page));
}

// Nothing is chosen on a page just opened, not even once a list has the focus:
// a double-click on a list's empty strip and Enter ask for a choice.
void tst_Training::postTrainingPageOpensWithNothingChosen()
{
    TestMultilayer* page = openTestPage();
    QVERIFY(page);
    PAGETEST_WAIT_VERIFY(page->isActiveWindow());
    for (const char* name : {"TestList", "ContinueList"}) {
        auto* list = control<QListWidget>(page, name);
        list->setFocus(Qt::TabFocusReason);
        PAGETEST_WAIT_VERIFY(list->hasFocus());
        QVERIFY2(list->selectedItems().isEmpty(), name);
        QCOMPARE(list->currentRow(), -1);

        world_->messages.clear();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 5));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(world_->messages.messages().size(), 2);
        for (const Message& shown : world_->messages.messages())
            QCOMPARE(shown.text, QStringLiteral("No method for continuing has been selected!"));
    }
    QCOMPARE(world_->navigator.activePage(), static_cast<Page*>(page));
    QCOMPARE(world_->navigator.loadedCount(), 2);   // the setup page and this one, nothing opened
}

// The first showing measures once: one message for a network that cannot be
// measured, and the total SSE stays the finite one the run left.
void tst_Training::postTrainingFaultIsShownOnceAndStoresNoInfinity()
{
    setBoxes("40", "10");
    clickAndWait("StartTraining");
    NetworkState& state = *world_->state;
    const double trainedSSE = state.TotalSSE;
    state.DesiredOutputs(2, 1) = 1e200;
    world_->messages.clear();
    clickOn(control<QPushButton>(setup_, "TestRecall"));
    QVERIFY(qobject_cast<TestMultilayer*>(world_->navigator.activePage()));
    QTest::qWait(20);
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY2(world_->messages.messages().first().text.contains("MeasureResponses"),
             qPrintable(world_->messages.messages().first().text));
    QCOMPARE(state.TotalSSE, trainedSSE);
}

QTEST_MAIN(tst_Training)
#include "tst_training.moc"
