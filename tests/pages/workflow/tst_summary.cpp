// "Create A Summary In Excel" on the post-training page: the label and the
// bar follow the 41 steps, a finished summary is a new file handed to the
// desktop, a second one leaves the first untouched, the user is told where a
// summary is when nothing opens it, and a failure gives the error report and
// leaves no file.

#include "ControlNames.h"
#include "Multilayer.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "TestMultilayer.h"
#include "WorkflowText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

namespace {

// The label's text during a build, and also what remains in it after a failed one.
const QString Patience = QStringLiteral("Please be patient while the spreadsheet is built...");

// A file that can't be opened gives the same empty result as an empty file, so callers check for
// content before relying on a comparison.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

// Every test starts on a post-training page reached the way a user would reach it: pattern file
// read, short training run, then the recall button.
class tst_Summary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void progressFollowsTheStepsAndTheSummaryOpens();
    void aSecondSummaryIsASecondFile();
    void whenNothingOpensItTheUserIsToldWhereItIs();
    void aFailureGivesTheErrorReportAndLeavesNoFile();

private:
    TestMultilayer* openTestPage();
    template <typename T>
    T* control(const char* name) const
    {
        return findControl<T>(page_, QString::fromLatin1(name));
    }
    void createSummary();

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    // Not owned here; init() sets it anew for each test.
    TestMultilayer* page_ = nullptr;
};

void tst_Summary::init()
{
    QLocale::setDefault(QLocale::c());
    directory_ = std::make_unique<PatternFileDirectory>();
    world_ = std::make_unique<PageWorld>();
    page_ = openTestPage();
    // A null page means some step of the setup failed. Qt Test then skips the test function, so
    // the tests need no check of their own.
    QVERIFY(page_);
}

void tst_Summary::cleanup()
{
    world_.reset();
    destroyUnloadedPages();
    // The pattern files' directory goes last, after the world and the pages that were working with
    // it.
    directory_.reset();
}

TestMultilayer* tst_Summary::openTestPage()
{
    NetworkState& state = *world_->state;
    // A true result means that reading failed.
    if (ReadPatternFile(state, QDir(directory_->path()).filePath("xor.net").toStdString())) return nullptr;
    state.PatternFileName = "xor.net";
    state.FreshStart = true;
    // A fixed seed makes the random start the same on every run.
    state.Random.PinSeed(7);
    auto* setup = world_->loadAndShow<Multilayer>();
    findControl<QLineEdit>(setup, QStringLiteral("SweepsBox"))->setText(QStringLiteral("20"));
    findControl<QLineEdit>(setup, QStringLiteral("PrintSweepsBox"))->setText(QStringLiteral("10"));
    clickOn(findControl<QPushButton>(setup, QStringLiteral("StartTraining")));
    // Training goes on after the click has returned, so the recall button has to wait for its end.
    // A wait that gives up is reported as a null page.
    if (!waitUntil([setup] { return !setup->trainingRunning(); })) return nullptr;
    clickOn(findControl<QPushButton>(setup, QStringLiteral("TestRecall")));
    // The cast gives null if some other page is active, which init() catches.
    return qobject_cast<TestMultilayer*>(world_->navigator.activePage());
}

// Double-clicks the second entry of the list to start a build. The callers check the results right
// after this returns, so the build has to finish within the click.
void tst_Summary::createSummary()
{
    auto* list = control<QListWidget>("TestList");
    list->setCurrentRow(1);
    // Item views take mouse events on their viewport, and visualItemRect() gives its rectangle in
    // viewport coordinates.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
}

void tst_Summary::progressFollowsTheStepsAndTheSummaryOpens()
{
    auto* bar = control<QProgressBar>("ExcelProgressBar");
    auto* label = control<QLabel>("FeedBackLabel");
    QList<int> steps;
    bool shownWhileBuilding = true;
    bool listsLocked = true;
    // The findings are gathered in flags because a QVERIFY in here would leave just the lambda,
    // not the test. One bad step turns a flag false for good.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        steps.append(value);
        // The bar is set to 0 and then shown, as the build starts.
        shownWhileBuilding = shownWhileBuilding && (value == 0 || bar->isVisible())
            && label->text() == Patience && bar->maximum() == 41 && bar->minimum() == 0;
        listsLocked = listsLocked && !control<QListWidget>("TestList")->isEnabled();
        // The window repaints between steps, but its close box waits for the end.
        if (value == 20) page_->close();
    });
    createSummary();

    // 42 values, 0 to 41, in order and without gaps or repeats.
    QList<int> expected;
    for (int step = 0; step <= 41; ++step) expected.append(step);
    QCOMPARE(steps, expected);
    QVERIFY(shownWhileBuilding);
    QVERIFY(listsLocked);
    QVERIFY(control<QListWidget>("TestList")->isEnabled());
    QVERIFY(!bar->isVisible());
    QCOMPARE(label->text(), QString());
    QVERIFY(world_->messages.messages().isEmpty());
    // The name is the pattern file's, "xor.net", without its extension, followed by the first free
    // number.
    const QString file = QDir(world_->files.summaryFolder()).filePath("xor summary 1.xlsx");
    QCOMPARE(world_->files.opened(), QStringList{file});
    // An .xlsx file is a ZIP archive, and those begin with the letters "PK".
    QVERIFY(contents(file).startsWith("PK"));
    // The close asked for at step 20 has not taken the page away.
    QVERIFY(world_->navigator.isLoaded(page_));
}

void tst_Summary::aSecondSummaryIsASecondFile()
{
    createSummary();
    const QDir folder(world_->files.summaryFolder());
    const QByteArray first = contents(folder.filePath("xor summary 1.xlsx"));
    // Without this check, two unreadable files would compare as equal below.
    QVERIFY(!first.isEmpty());
    createSummary();
    QCOMPARE(world_->files.opened(),
             (QStringList{folder.filePath("xor summary 1.xlsx"), folder.filePath("xor summary 2.xlsx")}));
    QCOMPARE(contents(folder.filePath("xor summary 1.xlsx")), first);
    // Hidden files are counted too, so a leftover working file would show up here.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_Summary::whenNothingOpensItTheUserIsToldWhereItIs()
{
    // The desktop now refuses the file. The summary must still be kept, since the message tells
    // the user where to find it.
    world_->files.setOpens(false);
    createSummary();
    const QString file = QDir(world_->files.summaryFolder()).filePath("xor summary 1.xlsx");
    QVERIFY(QFile::exists(file));
    QCOMPARE(world_->messages.messages().size(), 1);
    const Message& message = world_->messages.messages().first();
    QCOMPARE(message.text,
             QStringLiteral("The summary could not be opened in a spreadsheet application.\r"
                            "It is saved as:\r")
                 + QDir::toNativeSeparators(file));
    QCOMPARE(message.buttons, MessageButtons::Ok);
}

void tst_Summary::aFailureGivesTheErrorReportAndLeavesNoFile()
{
    // A plain file where the summaries' folder should be made.
    const QDir temporary(world_->files.summaryFolder());
    // A folder can't be created beneath a plain file, whatever rights the user has, so the failure
    // is certain.
    const QString blocker = temporary.filePath("not a folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    world_->files.setSummaryFolder(QDir(blocker).filePath("summaries"));
    createSummary();

    QCOMPARE(world_->messages.messages().size(), 1);
    const Message& message = world_->messages.messages().first();
    const QString report =
        QStringLiteral("This version of the code has encountered an error with excel.\r"
                       "It would be helpful if you could report this error to %1\r"
                       "Please include the following error message as well as\r"
                       "where the error occured and what version of windows you are using:\r")
            .arg(QString::fromUtf8(MaintainersContact().data(), qsizetype(MaintainersContact().size())));
    // The fixed report comes first and the error's own text follows it, which is why that part is
    // looked for separately.
    QVERIFY2(message.text.startsWith(report), qPrintable(message.text));
    QVERIFY(message.text.contains("could not be made"));
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(message.title, QStringLiteral("Tolvane"));
    QVERIFY(world_->files.opened().isEmpty());
    // The blocker is the sole entry left, hidden ones included, so the failed build left nothing
    // behind.
    QCOMPARE(temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"not a folder"});
    // The label and the bar stay where the build stopped; the page goes on.
    QCOMPARE(control<QLabel>("FeedBackLabel")->text(), Patience);
    QVERIFY(control<QProgressBar>("ExcelProgressBar")->isVisible());
    // The bar has counted all its steps by the time the failure comes, so making the folder
    // belongs to the saving after them.
    QCOMPARE(control<QProgressBar>("ExcelProgressBar")->value(), 41);
    QVERIFY(world_->navigator.isLoaded(page_));
    // The list was locked for the build and has to be released after a failure too, or no further
    // summary could be started.
    QVERIFY(control<QListWidget>("TestList")->isEnabled());
}

QTEST_MAIN(tst_Summary)
#include "tst_summary.moc"
