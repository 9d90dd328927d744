// Pages opened from the post-training page while the network or its problem
// changes under them: a new problem read on the load page, a generalisation
// file of another pattern count, a fresh start with more hidden units, more
// training. The probe, the density plot and the report keep what they show
// but refuse to act, saying why, and read nothing of the new arrays; chosen
// again on the post-training page they open afresh over the network as it
// stands. The post-training page measures a network trained beneath it before
// it hands it on.

#include "FileLists.h"
#include "Generalize.h"
#include "JitterCanvas.h"
#include "JitterPlot.h"
#include "LoadFile.h"
#include "Multilayer.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "ProbeNetwork.h"
#include "PublicStuff.h"
#include "SaveResults.h"
#include "TestMultilayer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

namespace {

// One output, 50 hidden units, 200 inputs and 10 patterns: larger than
// exclusive or in every array.
QByteArray LargerProblem()
{
    QByteArray text = "1 50 200 10\n";
    for (int p = 0; p < 10; ++p) {
        for (int i = 0; i < 200; ++i) text += (i + p) % 3 == 0 ? "1 " : "0 ";
        text += '\n';
    }
    for (int p = 0; p < 10; ++p) text += p % 2 == 0 ? "0\n" : "1\n";
    return text;
}

// The inputs and outputs of exclusive or, six patterns.
const QByteArray SixPatterns = "1 5 2 6\n0 0 0 1 1 0 1 1 .5 .5 .25 .75\n0 1 1 0 1 1\n";

const Message ChangedNetwork{
    QStringLiteral(
        "The network or its patterns have changed since this page was opened.\r"
        "Close this page, then open it again from the \"Testing The Multilayer Perceptron\" page."),
    QStringLiteral("Tolvane"), MessageIcon::Exclamation, MessageButtons::Ok};

enum class Change { NewProblem, GeneralisationFile, FreshStartMoreHidden, ContinueTraining };
enum class Examiner { Probe, JitterPlot, Report };

// Items of the post-training page's lists.
constexpr int ProbeItem = 0;
constexpr int SummaryItem = 1;
constexpr int ReportItem = 2;
constexpr int JitterItem = 4;
constexpr int ResetItem = 0;
constexpr int KeepItem = 1;
constexpr int NewProblemItem = 2;
constexpr int TestOnNewProblemItem = 3;

// Responses, hits and total SSE as a new measurement of the network gives them.
bool HoldsFreshResponses(const NetworkState& state)
{
    NetworkState measured = state;
    if (MeasureResponses(measured)) return false;
    return measured.OutputResponses == state.OutputResponses
        && measured.HiddenResponses == state.HiddenResponses && measured.HitCount == state.HitCount
        && measured.TotalSSE == state.TotalSSE;
}

}   // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Examiner)

class tst_ChangedNetwork : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void examiningPageRefusesOnceTheNetworkChanged_data();
    void examiningPageRefusesOnceTheNetworkChanged();
    void choosingThePageAgainOpensItAfresh();
    void pagesActWhileTheNetworkStays();
    void networkTrainedBeneathIsMeasuredBeforeItIsExamined();
    void arraysThatDoNotFitTheSizesAreNotRead_data();
    void arraysThatDoNotFitTheSizesAreNotRead();

private:
    template <typename T = QWidget>
    T* control(QWidget* page, const QString& name) const
    {
        return requireControl<T>(page, name);
    }
    void trainAndTestRecall();
    void testRecall();
    void clickAndWait(const QString& button);
    void doubleClickItem(const QString& list, int row);
    Page* examine(Examiner examiner);
    void act(Examiner examiner, Page* page, const QString& typed);
    void change(Change how);
    bool chooseOnTheLoadPage(const QString& name);

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    Multilayer* setup_ = nullptr;
    QPointer<TestMultilayer> post_;
};

void tst_ChangedNetwork::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_ChangedNetwork::init()
{
    directory_ = std::make_unique<PatternFileDirectory>(
        PatternFileDirectory::Files{{QStringLiteral("xor.net"), XorPatternFile},
                                    {QStringLiteral("larger.net"), LargerProblem()},
                                    {QStringLiteral("six.net"), SixPatterns}});
    world_ = std::make_unique<PageWorld>();
    NetworkState& state = *world_->state;
    const auto error = ReadPatternFile(state, directory_->filePath("xor.net").toStdString());
    if (error) qFatal("xor.net: %s", error->Message.c_str());
    state.PatternFileName = "xor.net";
    state.FreshStart = true;
    state.Random.PinSeed(5);
    setup_ = world_->loadAndShow<Multilayer>();
    trainAndTestRecall();
}

void tst_ChangedNetwork::cleanup()
{
    world_->navigator.endProgram();
    destroyUnloadedPages();
    world_.reset();
    directory_.reset();
}

void tst_ChangedNetwork::clickAndWait(const QString& button)
{
    clickOn(control<QPushButton>(setup_, button));
    PAGETEST_WAIT_VERIFY(!setup_->trainingRunning());
}

void tst_ChangedNetwork::trainAndTestRecall()
{
    control<QLineEdit>(setup_, "SweepsBox")->setText("40");
    control<QLineEdit>(setup_, "PrintSweepsBox")->setText("10");
    clickAndWait("StartTraining");
    testRecall();
}

void tst_ChangedNetwork::testRecall()
{
    clickOn(control<QPushButton>(setup_, "TestRecall"));
    post_ = qobject_cast<TestMultilayer*>(world_->navigator.activePage());
    if (!post_) qWarning("the post-training page is not on top");
}

void tst_ChangedNetwork::doubleClickItem(const QString& listName, int row)
{
    auto* list = control<QListWidget>(post_, listName);
    list->setCurrentRow(row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

Page* tst_ChangedNetwork::examine(Examiner examiner)
{
    switch (examiner) {
    case Examiner::Probe:
        doubleClickItem("TestList", ProbeItem);
        return world_->navigator.loadedPage<ProbeNetwork>();
    case Examiner::JitterPlot:
        doubleClickItem("TestList", JitterItem);
        return world_->navigator.loadedPage<JitterPlot>();
    case Examiner::Report:
        doubleClickItem("TestList", ReportItem);
        return world_->navigator.loadedPage<SaveResults>();
    }
    return nullptr;
}

// The page's own action: a probe of the typed pattern, a plot of the typed
// hidden unit, or a report saved under the typed name.
void tst_ChangedNetwork::act(Examiner examiner, Page* page, const QString& typed)
{
    switch (examiner) {
    case Examiner::Probe:
        control<QLineEdit>(page, "PatternBox")->setText(typed);
        clickOn(control<QPushButton>(page, "PatternOK"));
        break;
    case Examiner::JitterPlot:
        control<QLineEdit>(page, "UnitBox")->setText(typed);
        clickOn(control<QPushButton>(page, "PatternOK"));
        break;
    case Examiner::Report:
        world_->messages.queueInput(typed);
        clickOn(control<QPushButton>(page, "FileButton"));
        clickOn(control<QPushButton>(page, "SaveFile"));
        break;
    }
}

// As a keyboard user does it: select the file, press Enter.
bool tst_ChangedNetwork::chooseOnTheLoadPage(const QString& name)
{
    auto* load = qobject_cast<LoadFile*>(world_->navigator.activePage());
    if (!load) return false;
    auto* files = control<FileList>(load, "File1");
    if (!QTest::qWaitFor([&] { return files->selectFile(name); })) return false;
    QTest::keyClick(files, Qt::Key_Return);
    return true;
}

void tst_ChangedNetwork::change(Change how)
{
    NetworkState& state = *world_->state;
    switch (how) {
    case Change::NewProblem:
        doubleClickItem("ContinueList", NewProblemItem);
        QVERIFY(chooseOnTheLoadPage("larger.net"));
        QCOMPARE(state.NumInputs, 200);
        break;
    case Change::GeneralisationFile: {
        doubleClickItem("ContinueList", TestOnNewProblemItem);
        auto* generalize = qobject_cast<Generalize*>(world_->navigator.activePage());
        QVERIFY(generalize);
        auto* files = control<FileList>(generalize, "File2");
        PAGETEST_WAIT_VERIFY(files->selectFile("six.net"));
        clickOn(control<QPushButton>(generalize, "ReadNewFile"));
        destroyUnloadedPages();
        QCOMPARE(state.NumPatterns, 6);
        break;
    }
    case Change::FreshStartMoreHidden:
        doubleClickItem("ContinueList", ResetItem);
        control<QLineEdit>(setup_, "HiddenUnitsBox")->setText("5");
        clickAndWait("StartTraining");
        QCOMPARE(state.NumHidden, 5);
        break;
    case Change::ContinueTraining:
        doubleClickItem("ContinueList", KeepItem);
        clickAndWait("Continue");
        QVERIFY(state.EpochCount > 40);
        break;
    }
}

void tst_ChangedNetwork::examiningPageRefusesOnceTheNetworkChanged_data()
{
    QTest::addColumn<Examiner>("examiner");
    QTest::addColumn<Change>("how");
    QTest::addColumn<QString>("typed");   // after the change

    // The reproduction: a pattern or unit that exists in the new problem,
    // none of whose arrays the page was opened for.
    QTest::newRow("probe, new problem") << Examiner::Probe << Change::NewProblem << "1";
    QTest::newRow("plot, new problem") << Examiner::JitterPlot << Change::NewProblem << "40";
    QTest::newRow("report, new problem") << Examiner::Report << Change::NewProblem << "report";
    QTest::newRow("probe, generalisation file") << Examiner::Probe << Change::GeneralisationFile << "6";
    QTest::newRow("plot, generalisation file") << Examiner::JitterPlot << Change::GeneralisationFile << "2";
    QTest::newRow("report, generalisation file")
        << Examiner::Report << Change::GeneralisationFile << "report";
    QTest::newRow("probe, more hidden units") << Examiner::Probe << Change::FreshStartMoreHidden << "1";
    QTest::newRow("plot, more hidden units") << Examiner::JitterPlot << Change::FreshStartMoreHidden << "5";
    QTest::newRow("report, more hidden units")
        << Examiner::Report << Change::FreshStartMoreHidden << "report";
    QTest::newRow("probe, trained on") << Examiner::Probe << Change::ContinueTraining << "1";
    QTest::newRow("plot, trained on") << Examiner::JitterPlot << Change::ContinueTraining << "1";
    QTest::newRow("report, trained on") << Examiner::Report << Change::ContinueTraining << "report";
}

void tst_ChangedNetwork::examiningPageRefusesOnceTheNetworkChanged()
{
    QFETCH(Examiner, examiner);
    QFETCH(Change, how);
    QFETCH(QString, typed);
    QVERIFY(post_);
    QPointer<Page> page = examine(examiner);
    QVERIFY(page);
    // Something to keep: a block in the probe's window, a plot.
    if (examiner != Examiner::Report) act(examiner, page, QStringLiteral("1"));
    auto* probe = qobject_cast<ProbeNetwork*>(page.data());
    auto* canvas = page->findChild<JitterCanvas*>(QStringLiteral("MyJitter"));
    const QString probeText = probe ? probe->resultsText() : QString();
    const std::size_t plotSteps = canvas ? canvas->ops().size() : 0;
    QVERIFY(world_->messages.messages().isEmpty());

    change(how);
    QVERIFY(page);   // still open
    world_->messages.clear();
    act(examiner, page, typed);

    QCOMPARE(world_->messages.messages(), QList<Message>{ChangedNetwork});
    if (probe) QCOMPARE(probe->resultsText(), probeText);
    if (canvas) QCOMPARE(canvas->ops().size(), plotSteps);
    QVERIFY(!QFileInfo::exists(directory_->filePath("report.txt")));
    QVERIFY(world_->navigator.isLoaded(page));
}

// Chosen again, a page of an earlier network is closed and a new one shows
// the network as it stands.
void tst_ChangedNetwork::choosingThePageAgainOpensItAfresh()
{
    QVERIFY(post_);
    QPointer<Page> earlier = examine(Examiner::Probe);
    act(Examiner::Probe, earlier, QStringLiteral("2"));
    change(Change::ContinueTraining);
    testRecall();
    QVERIFY(post_);

    auto* probe = qobject_cast<ProbeNetwork*>(examine(Examiner::Probe));
    destroyUnloadedPages();
    QVERIFY(!earlier);
    QVERIFY(probe);
    QVERIFY(probe->resultsText().isEmpty());
    world_->messages.clear();
    act(Examiner::Probe, probe, QStringLiteral("2"));
    QVERIFY(world_->messages.messages().isEmpty());
    QVERIFY(probe->resultsText().startsWith(QStringLiteral("Pattern: 2\t")));
}

// Coming back to the post-training page measures the same network again, and
// "Exit Program" leaves the network as it is: the pages go on acting.
void tst_ChangedNetwork::pagesActWhileTheNetworkStays()
{
    QVERIFY(post_);
    QPointer<Page> probe = examine(Examiner::Probe);
    QPointer<Page> plot = examine(Examiner::JitterPlot);
    QPointer<Page> report = examine(Examiner::Report);
    QVERIFY(probe && plot && report);
    activateAgain(*world_);
    clickOn(control<QPushButton>(post_, "Command2"));   // "Exit Program"
    destroyUnloadedPages();
    QVERIFY(!post_);

    world_->messages.clear();
    act(Examiner::Probe, probe, QStringLiteral("3"));
    act(Examiner::JitterPlot, plot, QStringLiteral("2"));
    act(Examiner::Report, report, QStringLiteral("report"));
    QVERIFY(world_->messages.messages().isEmpty());
    QVERIFY(
        qobject_cast<ProbeNetwork*>(probe.data())->resultsText().startsWith(QStringLiteral("Pattern: 3\t")));
    QVERIFY(!plot->findChild<JitterCanvas*>(QStringLiteral("MyJitter"))->ops().empty());
    QVERIFY(QFileInfo::exists(directory_->filePath("report.txt")));
}

// The setup page beneath trains on while the post-training page stays open
// and is not activated again: choosing the report measures first, so the
// report does not mix the new weights with the old responses.
void tst_ChangedNetwork::networkTrainedBeneathIsMeasuredBeforeItIsExamined()
{
    QVERIFY(post_);
    world_->navigator.bringToTop(setup_);
    clickAndWait("Continue");
    QVERIFY(world_->state->EpochCount > 40);
    QVERIFY(!HoldsFreshResponses(*world_->state));

    QVERIFY(examine(Examiner::Report));
    QVERIFY(HoldsFreshResponses(*world_->state));
}

void tst_ChangedNetwork::arraysThatDoNotFitTheSizesAreNotRead_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("probe")
        << ProbeItem << "1"
        << "The pattern could not be presented:\rMismatched sizes in PresentPattern at the hidden layer.";
    QTest::newRow("plot")
        << JitterItem << "30"
        << "The plot cannot be drawn:\rMismatched sizes in CheckShapes at the hidden layer.";
    QTest::newRow("report")
        << ReportItem << "report"
        << "The report cannot be written:\rMismatched sizes in CheckShapes at the hidden layer.";
    QTest::newRow("summary")
        << SummaryItem << ""
        << "The summary cannot be built:\rMismatched sizes in CheckShapes at the hidden layer.";
}

// A state whose sizes say more hidden units than its arrays hold, left so
// without a new generation: what the pages read through the engine or
// themselves is refused with the engine's account of it, nothing is read past
// the arrays, and no file is written.
void tst_ChangedNetwork::arraysThatDoNotFitTheSizesAreNotRead()
{
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QVERIFY(post_);
    const QHash<int, Examiner> examiners{
        {ProbeItem, Examiner::Probe}, {JitterItem, Examiner::JitterPlot}, {ReportItem, Examiner::Report}};
    Page* page = item == SummaryItem ? nullptr : examine(examiners.value(item));
    QVERIFY(item == SummaryItem || page);
    world_->state->NumHidden = 40;
    world_->messages.clear();

    if (page)
        act(examiners.value(item), page, typed);
    else
        doubleClickItem("TestList", SummaryItem);

    const Message shown{refusal, QStringLiteral("Tolvane"), MessageIcon::Exclamation, MessageButtons::Ok};
    QCOMPARE(world_->messages.messages(), QList<Message>{shown});
    QVERIFY(!QFileInfo::exists(directory_->filePath("report.txt")));
    QVERIFY(world_->files.opened().isEmpty());
    QVERIFY(QDir(world_->files.summaryFolder()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(tst_ChangedNetwork)
#include "tst_changednetwork.moc"
