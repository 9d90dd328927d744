// The uninstaller's pages on a temporary installation tree: the platform is
// the real one aimed at the tree, except that searches are counted and a
// program is only recorded and given a run the test plays, unless a test
// starts the real removal tool.

#include "ControlNames.h"
#include "FileLists.h"
#include "Navigator.h"
#include "NotFound.h"
#include "RemovalReport.h"
#include "ScriptedMessageService.h"
#include "Start.h"
#include "SystemPlatform.h"
#include "ToolRun.h"
#include "Uninstall.h"
#include "UninstallState.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tolvane;
using namespace tolvane::uninstall;

namespace {

// Drives the uninstaller's pages through a real Navigator and checks what they show, which program
// they start and whether they end the program. The Start page is already open when a test lays out
// the log and the tool, because the pages look for them once Yes is pressed. Control then passes
// to the Uninstall page and on to the report page, the locate page or a message, and tests look
// the pages up by type through the navigator. RecordingPlatform stands between the pages and the
// file system: it notes searches and starts, and hands the test the run that it plays with
// receive() and end().
const QString Tool = QStringLiteral("tolvane-remove");
const QString Log = QStringLiteral("tolvane-install.log");

// The messages are compared whole, so the carriage returns between the sentences are part of what
// is expected.
const QString LogMissing =
    QStringLiteral("The installation log file is not in the expected location.\rUninstall cannot run.\r"
                   "Please try using the add/remove programs option in the control panel.");
// Expected when the user gives up on the locate page, by Continue or by closing it. It differs
// from LogMissing in the first sentence only.
const QString ToolMissing =
    QStringLiteral("A necessary executable file cannot be found.\rUninstall cannot run.\r"
                   "Please try using the add/remove programs option in the control panel.");
// Expected when the tool was found but startTool() returned null.
const QString CannotRun = QStringLiteral(
    "Error - Uninstall cannot run.\rPlease try using the add/remove programs option in the control panel.");

struct Started {
    QString program;
    QStringList arguments;
    // Compares the program and the arguments in their order, so one QCOMPARE on a list of these
    // checks the number of starts, the path and the argument order together.
    bool operator==(const Started&) const = default;
};

// The system's platform on the tree, with starting programs recorded: each
// gets a run the test plays (kept in `run`), or the real one.
class RecordingPlatform : public SystemPlatform {
public:
    using SystemPlatform::SystemPlatform;

    QString searchTree(const QString& root, const QString& fileName) override
    {
        // The entry is made before the real search runs, so a search that finds nothing is counted
        // too.
        searches.append({root, fileName});
        return SystemPlatform::searchTree(root, fileName);
    }
    std::unique_ptr<ToolRun> startTool(const QString& program, const QStringList& arguments) override
    {
        // Recorded before the choices below, so a start refused through canStart still appears in
        // the list. A test can thus tell "tried and failed" from "never tried".
        started.append({program, arguments});
        if (reallyStart) return SystemPlatform::startTool(program, arguments);
        // Null is how a failed start is reported to the pages. This is reached only when
        // reallyStart is false, so canStart has no effect on real starts.
        if (!canStart) return nullptr;
        auto played = std::make_unique<ToolRun>();
        // The pointer has to be taken before the return moves ownership to the caller.
        run = played.get();
        return played;
    }

    // Each entry holds two strings, the root and then the file name.
    QList<QStringList> searches;
    QList<Started> started;
    bool canStart = true;
    bool reallyStart = false;
    // Does not own the run. It turns null when the run is destroyed, so a test that checks it also
    // learns whether the receiver kept the run alive.
    QPointer<ToolRun> run;
};

}   // namespace

// Qt Test runs the private slots as tests in the order declared, with init() before and cleanup()
// after each one, and for a data-driven test around each row. A slot ending in _data only supplies
// rows for the test of the same name. If a check in init() fails, the test function is skipped.
class tst_Uninstaller : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesShowTheirCaptions();
    void cancelEndsTheProgramAndRemovesNothing();
    void withoutTheLogOnlyTheLogMessageIsShown();
    void aToolInItsFolderIsStartedWithoutASearch();
    void aToolOnlyFoundByTheSearchIsStarted();
    void aToolBehindALinkOrInOtherLettersIsNotFoundByTheSearch();
    void aToolThatCannotBeStartedGivesTheErrorMessage();
    void theLocatePageOpensWhenTheToolIsNowhere();
    void aCopyWithAnotherLetterCaseIsListedButNotStarted();
    void theLocatedToolIsStarted();
    void continueEndsWithTheNecessaryExecutableMessage_data();
    void continueEndsWithTheNecessaryExecutableMessage();
    void closingTheLocatePageCountsAsGivingUp();
    void theReportShowsTheToolsLinesAndItsClosingLine();
    void withoutItsClosingLineTheReportSaysTheRemovalMayBeUnfinished_data();
    void withoutItsClosingLineTheReportSaysTheRemovalMayBeUnfinished();
    void theReportStaysOpenWhileTheToolRuns();
    void aLongReportIsCutWithANote();
    void theStartedToolRemovesWhatTheLogListsAndSaysSo();
    void aLogNamingAnotherPrefixRemovesNothingAndSaysWhy();

private:
    // Only joins the path: "prefix/tools" becomes the temporary folder plus "/prefix/tools",
    // whether or not it exists.
    QString tree(const QString& relative) const { return QDir(root_->path()).filePath(relative); }
    void makeFile(const QString& relative) const;
    void pressYes();
    void pressButton(Page* page, const QString& name);
    // This and the two below ask the navigator afresh on each call and give null while no such
    // page is loaded, so tests can use them to see a page come and go.
    NotFound* locatePage() const { return navigator_->loadedPage<NotFound>(); }
    Uninstall* uninstallPage() const { return navigator_->loadedPage<Uninstall>(); }
    RemovalReport* reportPage() const { return navigator_->loadedPage<RemovalReport>(); }
    QStringList reportLines() const;
    bool closeEnabled() const;
    void startPlayedRun();
    void writeLog(const QStringList& lines) const;
    QString caption(Page* page, const QString& name) const;
    bool chooseFolder(const QString& folder);
    Started expectedStart(const QString& toolPath) const;

    // The members are declared in the order they depend on one another. Should cleanup() not run,
    // their destruction in reverse order still takes the navigator down first and the tree last.
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<UninstallState> state_;
    std::unique_ptr<RecordingPlatform> platform_;
    std::unique_ptr<ScriptedMessageService> messages_;
    std::unique_ptr<Navigator> navigator_;
    // Does not own the page, which may be deleted during a test; the pointer is null from then on.
    QPointer<Start> start_;
};

// The tree: prefix/libexec/tolvane holds the uninstaller (and the log when a
// test writes it), prefix/tools is where the tool belongs.
void tst_Uninstaller::init()
{
    // Has to come first, since tree() reads the path of this folder.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    QVERIFY(QDir(root_->path()).mkpath("prefix/libexec/tolvane"));
    QVERIFY(QDir(root_->path()).mkpath("prefix/tools"));
    state_ = std::make_unique<UninstallState>();
    // The three folders are, in order, where the log is expected, where the tool is looked for
    // first, and the prefix that is searched and handed to the tool.
    platform_ = std::make_unique<RecordingPlatform>(
        PlatformFolders{tree("prefix/libexec/tolvane"), tree("prefix/tools"), tree("prefix")});
    // This name comes back as the second value of each expected Message.
    messages_ = std::make_unique<ScriptedMessageService>(QStringLiteral("uninstall"));
    navigator_ = std::make_unique<Navigator>();
    // The pages work on these same objects. That is why a test can still set canStart afterwards,
    // and read LogPath or ToolFound from state_.
    start_ = navigator_->load<Start>(PageServices{*navigator_, *messages_}, *state_, *platform_);
    start_->showPage();
}

void tst_Uninstaller::cleanup()
{
    // Goes first because its pages were given the messages, the state and the platform, which must
    // outlive them.
    navigator_.reset();
    // Pages closed with a deferred delete may still be waiting for the event loop. This deletes
    // them now, while the objects they refer to still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages_.reset();
    platform_.reset();
    state_.reset();
    // Last, because destroying the QTemporaryDir deletes the tree from the disk.
    root_.reset();
}

void tst_Uninstaller::makeFile(const QString& relative) const
{
    // For "prefix/tools/x" the folder part is "prefix/tools"; mkpath also succeeds when it exists
    // already. By default a failed check here leaves only this helper: the test is marked as
    // failed but goes on.
    QVERIFY(QDir(root_->path()).mkpath(QFileInfo(relative).path()));
    QFile file(tree(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content is a mere filler. Tests that really start the tool copy it in, and write their
    // log with writeLog().
    file.write("#!/bin/false\n");
}

void tst_Uninstaller::pressButton(Page* page, const QString& name)
{
    auto* button = findControl<QPushButton>(page, name);
    // Names the missing button in the failure and returns before the click would use a null
    // pointer.
    QVERIFY2(button, qPrintable(name));
    // A simulated click rather than a direct call, so a disabled button would not react.
    QTest::mouseClick(button, Qt::LeftButton);
}

// Most tests check the outcome straight after this call, so they rely on the Uninstall page having
// run its steps before the click returns.
void tst_Uninstaller::pressYes() { pressButton(start_, QStringLiteral("Yes")); }

QString tst_Uninstaller::caption(Page* page, const QString& name) const
{
    // A missing page or control gives a marked text instead of a null pointer, so the caller's
    // QCOMPARE fails and shows what was missing, for example "<no control Label2>".
    if (!page) return QStringLiteral("<no page>");
    if (auto* label = findControl<QLabel>(page, name)) return label->text();
    if (auto* button = findControl<QPushButton>(page, name)) return button->text();
    if (auto* box = findControl<QLineEdit>(page, name)) return box->text();
    return QStringLiteral("<no control %1>").arg(name);
}

// Chooses the folder in the locate page's directory list, as a user does.
bool tst_Uninstaller::chooseFolder(const QString& folder)
{
    auto* directories = findControl<DirectoryList>(locatePage(), QStringLiteral("Dir1"));
    // The result tells only whether the folder was accepted. The file list may react later, so
    // callers wait with QTRY macros for what follows.
    return directories && directories->setPath(folder);
}

// The log beside the uninstaller, and the prefix the uninstaller belongs to:
// the only one the tool may take from the log.
Started tst_Uninstaller::expectedStart(const QString& toolPath) const
{
    const QString log = tree("prefix/libexec/tolvane/" + Log);
    // The order matters, as Started compares the argument lists element by element. Only the
    // tool's path differs between tests.
    return {toolPath, {QStringLiteral("-n"), log, QStringLiteral("--prefix"), tree("prefix")}};
}

QStringList tst_Uninstaller::reportLines() const
{
    auto* report = reportPage() ? findControl<QPlainTextEdit>(reportPage(), "ReportText") : nullptr;
    // Keeps a missing report apart from an empty one, which gives an empty list.
    if (!report) return {QStringLiteral("<no report>")};
    const QString text = report->toPlainText();
    // Splitting an empty text would give a list with one empty string, so the empty case is
    // handled on its own.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool tst_Uninstaller::closeEnabled() const
{
    auto* button = reportPage() ? findControl<QPushButton>(reportPage(), "CloseButton") : nullptr;
    // False also while there is no report page, so it can be polled.
    return button && button->isEnabled();
}

// Yes, with the log and the tool in place: the report page shows a run the
// test plays.
void tst_Uninstaller::startPlayedRun()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/tools/" + Tool);
    pressYes();
    QVERIFY(reportPage());
    // Fails if nothing was started, and also if the run was dropped right after the start; the
    // tests go on to use this pointer.
    QVERIFY(platform_->run);
}

void tst_Uninstaller::writeLog(const QStringList& lines) const
{
    QFile log(tree("prefix/libexec/tolvane/" + Log));
    QVERIFY(log.open(QIODevice::WriteOnly));
    // encodeName gives the bytes the file system uses for a name, so the paths in the log match
    // the files made in the tree.
    for (const QString& line : lines) log.write(QFile::encodeName(line) + "\n");
}

void tst_Uninstaller::pagesShowTheirCaptions()
{
    QCOMPARE(start_->windowTitle(), QStringLiteral("Uninstall"));
    QCOMPARE(caption(start_, "Label1"), QStringLiteral("Uninstall Tolvane?"));
    QCOMPARE(findControl<QLabel>(start_.data(), "Label1")->font().pointSize(), 12);
    QVERIFY(findControl<QLabel>(start_.data(), "Label1")->font().bold());
    QCOMPARE(caption(start_, "Yes"), QStringLiteral("Yes"));
    QCOMPARE(caption(start_, "Cancel"), QStringLiteral("Cancel"));

    // Only the log is made, so both the look in prefix/tools and the search fail and all the pages
    // can be seen in one test.
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    Uninstall* uninstall = uninstallPage();
    QVERIFY(uninstall);
    QCOMPARE(uninstall->windowTitle(), QStringLiteral("Uninstalling Tolvane"));
    QCOMPARE(caption(uninstall, "Label1"), QStringLiteral("Uninstalling Tolvane ...."));
    // The tool is nowhere, so the locate page waits for the user.
    NotFound* locate = locatePage();
    QVERIFY(locate);
    QCOMPARE(locate->windowTitle(), QStringLiteral("Executable Not Found"));
    QCOMPARE(caption(locate, "Label1"),
             "The executable file \"tolvane-remove\" could not be found.  Please indicate its location.  "
             "(It is normally found in the \""
                 + tree("prefix/tools") + "\" directory.)");
    QCOMPARE(findControl<QLabel>(locate, "Label1")->font().pointSize(), 12);
    QCOMPARE(caption(locate, "ExecutableText"), QStringLiteral("File not found."));
    QCOMPARE(caption(locate, "Label2"), QStringLiteral("If unable to find file please press continue."));
    QCOMPARE(caption(locate, "Continue"), QStringLiteral("Continue"));
    QVERIFY(findControl<DriveList>(locate, "Drive1"));
    // The pattern is the exact name, yet the list also shows copies in other letter case, as a
    // later test checks.
    QCOMPARE(findControl<FileList>(locate, "File1")->pattern(), Tool);
}

void tst_Uninstaller::cancelEndsTheProgramAndRemovesNothing()
{
    // Log and tool are both in place, so a removal could go ahead; the empty list of starts below
    // therefore means that Cancel prevented it.
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/tools/" + Tool);
    pressButton(start_, QStringLiteral("Cancel"));
    QVERIFY(navigator_->hasEnded());
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(messages_->messages().isEmpty());
}

void tst_Uninstaller::withoutTheLogOnlyTheLogMessageIsShown()
{
    // With the tool present and only the log absent, the empty lists below show that the log is
    // checked before any search or start.
    makeFile("prefix/tools/" + Tool);
    pressYes();
    // Comparing the whole list also proves that there was just one message. The extra parentheses
    // are needed because the preprocessor would split the macro's arguments at the comma inside
    // the braces.
    QCOMPARE(messages_->messages(), (QList<Message>{{LogMissing, "uninstall"}}));
    QVERIFY(platform_->searches.isEmpty());
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(navigator_->hasEnded());
}

void tst_Uninstaller::aToolInItsFolderIsStartedWithoutASearch()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/tools/" + Tool);
    // A second copy that a search would come upon; the start below must name the one in
    // prefix/tools.
    makeFile("prefix/share/other/" + Tool);
    pressYes();
    QVERIFY(platform_->searches.isEmpty());
    QCOMPARE(platform_->started, QList<Started>{expectedStart(tree("prefix/tools/" + Tool))});
    QVERIFY(messages_->messages().isEmpty());
    QCOMPARE(state_->LogPath, tree("prefix/libexec/tolvane/" + Log));
    // The tool's report takes over from the Uninstall page.
    QVERIFY(reportPage());
    QVERIFY(reportPage()->isVisible());
    QVERIFY(!uninstallPage());
    // Although the Uninstall page is gone, the program goes on as long as the report is open.
    QVERIFY(!navigator_->hasEnded());
}

void tst_Uninstaller::aToolOnlyFoundByTheSearchIsStarted()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/share/deep/er/" + Tool);
    pressYes();
    // One search, beginning at the prefix itself and not at the tool's usual folder.
    QCOMPARE(platform_->searches, (QList<QStringList>{{tree("prefix"), Tool}}));
    QCOMPARE(platform_->started, QList<Started>{expectedStart(tree("prefix/share/deep/er/" + Tool))});
    QVERIFY(messages_->messages().isEmpty());
    QVERIFY(reportPage());
}

// Below the prefix only the exact name counts, and a link to a folder
// elsewhere is not followed: both end on the locate page.
void tst_Uninstaller::aToolBehindALinkOrInOtherLettersIsNotFoundByTheSearch()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/share/" + Tool.toUpper());
    makeFile("elsewhere/" + Tool);
    // The folder behind the link holds the exact name, so a search that followed links would find
    // it and start it.
    QVERIFY(QFile::link(tree("elsewhere"), tree("prefix/share/linked")));
    pressYes();
    // Shows that the search did take place and came back empty, rather than being left out.
    QCOMPARE(platform_->searches.size(), 1);
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(locatePage());
    QVERIFY(!navigator_->hasEnded());
}

void tst_Uninstaller::aToolThatCannotBeStartedGivesTheErrorMessage()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/tools/" + Tool);
    platform_->canStart = false;
    pressYes();
    // The refused start is recorded once, so there was no second attempt.
    QCOMPARE(platform_->started.size(), 1);
    QCOMPARE(messages_->messages(), (QList<Message>{{CannotRun, "uninstall"}}));
    QVERIFY(navigator_->hasEnded());
}

void tst_Uninstaller::theLocatePageOpensWhenTheToolIsNowhere()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    QCOMPARE(platform_->searches.size(), 1);
    QVERIFY(locatePage());
    QVERIFY(locatePage()->isVisible());
    // The Uninstall page is only hidden here; it stays loaded behind the locate page.
    QVERIFY(!uninstallPage()->isVisible());
    QVERIFY(state_->LocatePageShown);
    QVERIFY(platform_->started.isEmpty());
    // No message yet: the user can still point out the tool.
    QVERIFY(messages_->messages().isEmpty());
    // The Start page closed once the Uninstall page had run its steps.
    QTRY_VERIFY(start_.isNull());
}

void tst_Uninstaller::aCopyWithAnotherLetterCaseIsListedButNotStarted()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    QVERIFY(locatePage());
    // "found" lies beside the prefix, where the search does not reach, so the file can only come
    // in through the folder chosen by hand.
    makeFile("found/Tolvane-Remove");
    QVERIFY(chooseFolder(tree("found")));
    // Shown in the box either way; wrongly taken, it would also be started.
    QTRY_VERIFY(!platform_->started.isEmpty() || caption(locatePage(), "ExecutableText") == "Tolvane-Remove");
    // The wait above ends on either outcome, so this check tells them apart. Waiting for the
    // caption alone would run into the time limit if the copy were started.
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(!state_->ToolFound);
    QVERIFY(!navigator_->hasEnded());
    auto* files = findControl<FileList>(locatePage(), "File1");
    QCOMPARE(files->fileNames(), QStringList{"Tolvane-Remove"});
    QCOMPARE(files->fileName(), QStringLiteral("Tolvane-Remove"));
}

void tst_Uninstaller::theLocatedToolIsStarted()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    QVERIFY(locatePage());
    makeFile("found/" + Tool);
    QVERIFY(chooseFolder(tree("found")));
    // The choice may take effect only through the event loop, so the report page is waited for.
    QTRY_VERIFY(reportPage());
    QCOMPARE(platform_->started, QList<Started>{expectedStart(tree("found/" + Tool))});
    QCOMPARE(state_->ToolPath, tree("found/" + Tool));
    QVERIFY(messages_->messages().isEmpty());
}

void tst_Uninstaller::continueEndsWithTheNecessaryExecutableMessage_data()
{
    QTest::addColumn<QString>("listed");   // a file in the folder chosen first; none: no folder chosen
    // An empty value makes the test skip the folder choice and press Continue at once.
    QTest::newRow("at once") << QString();
    QTest::newRow("after a copy in other letters' case") << QStringLiteral("Tolvane-Remove");
}

void tst_Uninstaller::continueEndsWithTheNecessaryExecutableMessage()
{
    QFETCH(QString, listed);
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    QVERIFY(locatePage());
    if (!listed.isEmpty()) {
        makeFile("found/" + listed);
        QVERIFY(chooseFolder(tree("found")));
        // Continue must not be pressed before the copy is listed, or this row would test the same
        // as the first one.
        QTRY_COMPARE(caption(locatePage(), "ExecutableText"), listed);
    }
    // Fetched before the click, because its caption is read after the program has ended.
    Uninstall* uninstall = uninstallPage();
    pressButton(locatePage(), QStringLiteral("Continue"));
    QCOMPARE(messages_->messages(), (QList<Message>{{ToolMissing, "uninstall"}}));
    QCOMPARE(caption(uninstall, "Label2"), QStringLiteral("File Not Found."));
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(navigator_->hasEnded());
}

void tst_Uninstaller::closingTheLocatePageCountsAsGivingUp()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    QVERIFY(locatePage());
    // Closing gives the same message and the same end as pressing Continue.
    locatePage()->close();
    QCOMPARE(messages_->messages(), (QList<Message>{{ToolMissing, "uninstall"}}));
    QVERIFY(navigator_->hasEnded());
}

// The tool's lines appear as they come, however the output is cut; its last
// line is held back until the tool ends, as it is the closing line then.
void tst_Uninstaller::theReportShowsTheToolsLinesAndItsClosingLine()
{
    startPlayedRun();
    QCOMPARE(reportPage()->windowTitle(), QStringLiteral("Uninstalling Tolvane"));
    QCOMPARE(caption(reportPage(), "OutcomeLabel"), QStringLiteral("Removing Tolvane ..."));
    const QString kept = QStringLiteral("Kept /p/share: it holds files the installation did not make");
    // The first piece stops inside a path, so the page has to keep "Kept /p/sha" until the rest
    // arrives.
    platform_->run->receive("Removed /p/bin/Tolvane\nKept /p/sha");
    platform_->run->receive(
        "re: it holds files the installation did not make\nTolvane has been removed, but");
    // By now the "Kept" line is complete and the closing line has begun, but only the first line
    // is shown: a complete line, too, waits while it may be the last.
    QCOMPARE(reportLines(), QStringList{"Removed /p/bin/Tolvane"});
    QVERIFY(!closeEnabled());
    platform_->run->receive(" 1 of its folders was kept: /p/share.\n");
    // The end settles which line was last: the "Kept" line joins the list and the closing line
    // becomes the outcome instead of a line of the report.
    platform_->run->end(0);
    QCOMPARE(reportLines(), (QStringList{"Removed /p/bin/Tolvane", kept}));
    QCOMPARE(caption(reportPage(), "OutcomeLabel"),
             QStringLiteral("Tolvane has been removed, but 1 of its folders was kept: /p/share."));
    QVERIFY(closeEnabled());
    QVERIFY(!navigator_->hasEnded());
    pressButton(reportPage(), QStringLiteral("CloseButton"));
    QVERIFY(navigator_->hasEnded());
}

void tst_Uninstaller::withoutItsClosingLineTheReportSaysTheRemovalMayBeUnfinished_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");   // -1: stopped by a signal
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("outcome");

    // Expected when the run ends without an exit code, whatever it wrote before.
    const QString stopped =
        QStringLiteral("The removal tool was stopped before it finished; part of Tolvane may "
                       "still be in place (see above).");
    // The %1 is filled in by each row with its exit code.
    const QString ended =
        QStringLiteral("The removal tool ended with code %1 without saying what it did; part "
                       "of Tolvane may still be in place (see above).");
    QTest::newRow("stopped after two lines") << QByteArray("Removed /p/a\nRemoved /p/b\n") << -1
                                             << QStringList{"Removed /p/a", "Removed /p/b"} << stopped;
    // An unfinished last piece is shown as it is, since a stopped tool has no closing line to hold
    // back.
    QTest::newRow("stopped in the middle of a line")
        << QByteArray("Removed /p/a\nRemov") << -1 << QStringList{"Removed /p/a", "Remov"} << stopped;
    // 127 lies outside the tool's own codes 0 to 2, so its last line stays in the report and is
    // not taken for a closing line.
    QTest::newRow("not started as a program")
        << QByteArray("cannot execute\n") << 127 << QStringList{"cannot execute"} << ended.arg(127);
    // Code 0 alone does not count as success: without a closing line the removal is reported as
    // possibly unfinished.
    QTest::newRow("nothing written") << QByteArray() << 0 << QStringList() << ended.arg(0);
    // Its own ends (0 to 2) with a last line: that line closes the report.
    QTest::newRow("a closing line without a line feed")
        << QByteArray("Removed /p/a\nTolvane has been removed.") << 0 << QStringList{"Removed /p/a"}
        << QStringLiteral("Tolvane has been removed.");
    // A single line is the closing line itself, which leaves the report empty. Code 2 is accepted
    // here just as 0 is.
    QTest::newRow("nothing removed")
        << QByteArray("Nothing was removed: the installation log /l names no prefix.\n") << 2 << QStringList()
        << QStringLiteral("Nothing was removed: the installation log /l names no prefix.");
}

void tst_Uninstaller::withoutItsClosingLineTheReportSaysTheRemovalMayBeUnfinished()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, outcome);
    startPlayedRun();
    platform_->run->receive(output);
    // The table writes -1 for a run without an exit code; end() takes that as an empty optional.
    platform_->run->end(exitCode < 0 ? std::nullopt : std::optional<int>(exitCode));
    QCOMPARE(reportLines(), lines);
    QCOMPARE(caption(reportPage(), "OutcomeLabel"), outcome);
    QVERIFY(closeEnabled());
}

// Closing the window would stop the removal half way.
void tst_Uninstaller::theReportStaysOpenWhileTheToolRuns()
{
    startPlayedRun();
    QPointer<RemovalReport> report = reportPage();
    report->close();
    // The close request was refused: the same page is still loaded and the program has not ended.
    QVERIFY(navigator_->isLoaded(report));
    QVERIFY(!navigator_->hasEnded());
    platform_->run->receive("Tolvane has been removed.\n");
    platform_->run->end(0);
    // After end() the same request goes through.
    report->close();
    QTRY_VERIFY(navigator_->hasEnded());
}

void tst_Uninstaller::aLongReportIsCutWithANote()
{
    startPlayedRun();
    QByteArray output;
    // Two lines more than the limit. The closing line sent after them goes to the outcome label
    // and does not count towards it.
    for (int line = 1; line <= RemovalReport::MaxShownLines + 2; ++line)
        output += "Already gone /p/" + QByteArray::number(line) + "\n";
    platform_->run->receive(output + "Tolvane has been removed.\n");
    platform_->run->end(0);
    const QStringList lines = reportLines();
    // The shown lines plus one for the note. The note's number is what was left out: MaxShownLines
    // + 2 lines came, so 2 are missing.
    QCOMPARE(lines.size(), RemovalReport::MaxShownLines + 1);
    // The cut takes the end of the report: the last place before the note still holds the line
    // numbered MaxShownLines.
    QCOMPARE(lines.at(RemovalReport::MaxShownLines - 1),
             "Already gone /p/" + QString::number(RemovalReport::MaxShownLines));
    QCOMPARE(lines.constLast(), QStringLiteral("... and 2 more lines, not shown here."));
    QCOMPARE(caption(reportPage(), "OutcomeLabel"), QStringLiteral("Tolvane has been removed."));
}

// The whole way with the real removal tool, started as the program starts it:
// what the log lists goes, the user's file stays, and the window says so.
void tst_Uninstaller::theStartedToolRemovesWhatTheLogListsAndSaysSo()
{
    // QFile::copy carries the permissions over, so the copy can be executed. The build must define
    // REMOVAL_TOOL as a string literal.
    QVERIFY(QFile::copy(QStringLiteral(REMOVAL_TOOL), tree("prefix/tools/" + Tool)));
    makeFile("prefix/libexec/tolvane/uninstall");
    makeFile("prefix/share/mine.txt");
    const QString prefix = tree("prefix");
    // The tool and the log list themselves, so they have to go as well. libexec/tolvane stands
    // before libexec, which is empty only once the inner folder is gone. The folder share is
    // listed but mine.txt is not, so share has to stay.
    writeLog({"prefix " + prefix, "file " + prefix + "/tools/" + Tool,
              "file " + prefix + "/libexec/tolvane/uninstall", "file " + prefix + "/libexec/tolvane/" + Log,
              "folder " + prefix + "/tools", "folder " + prefix + "/libexec/tolvane",
              "folder " + prefix + "/libexec", "folder " + prefix + "/share"});

    platform_->reallyStart = true;
    pressYes();
    QCOMPARE(platform_->started.size(), 1);
    QVERIFY(reportPage());
    // A real process is running, so its end is waited for, up to ten seconds; the button is
    // enabled only then.
    QTRY_VERIFY_WITH_TIMEOUT(closeEnabled(), 10000);
    // Only share may be left. The System flag makes the listing include entries such as broken
    // links, which would otherwise go unnoticed.
    QCOMPARE(QDir(prefix).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"share"});
    QCOMPARE(QDir(tree("prefix/share")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"mine.txt"});
    const QStringList lines = reportLines();
    QVERIFY2(lines.contains("Removed " + prefix + "/tools/" + Tool), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains("Kept " + prefix + "/share: it holds files the installation did not make"),
             qPrintable(lines.join('\n')));
    QCOMPARE(
        caption(reportPage(), "OutcomeLabel"),
        "Tolvane has been removed, but 1 of its folders was kept because it holds files the installation "
        "did not make: "
            + prefix + "/share.");
}

// A log that names a folder above the installation (so that it still lies
// inside it) would reach files of others.
void tst_Uninstaller::aLogNamingAnotherPrefixRemovesNothingAndSaysWhy()
{
    QVERIFY(QFile::copy(QStringLiteral(REMOVAL_TOOL), tree("prefix/tools/" + Tool)));
    makeFile("others/victim.txt");
    // The named prefix is the temporary folder, one level above the real prefix, and the victim
    // lies inside it. The log thus agrees with itself, and only the comparison with --prefix can
    // stop the removal.
    writeLog({"prefix " + root_->path(), "file " + tree("others/victim.txt")});

    platform_->reallyStart = true;
    pressYes();
    QVERIFY(reportPage());
    QTRY_VERIFY_WITH_TIMEOUT(closeEnabled(), 10000);
    QVERIFY(QFileInfo::exists(tree("others/victim.txt")));
    // Not even a single "Removed" line: the tool's only output is the closing line, checked next.
    QCOMPARE(reportLines(), QStringList());
    QCOMPARE(caption(reportPage(), "OutcomeLabel"),
             "Nothing was removed: the installation log names the prefix " + root_->path()
                 + ", not this installation's prefix " + tree("prefix") + ".");
}

// Provides main(), which sets up the application object and runs the class. The moc output is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_Uninstaller)
#include "tst_uninstaller.moc"
