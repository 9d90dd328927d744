// The uninstaller's three pages on a temporary installation tree: the
// platform is the real one aimed at the tree, except that programs are only
// recorded, never started, and searches are counted.

#include "ControlNames.h"
#include "FileLists.h"
#include "Navigator.h"
#include "NotFound.h"
#include "ScriptedMessageService.h"
#include "Start.h"
#include "SystemPlatform.h"
#include "Uninstall.h"
#include "UninstallState.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tolvane;
using namespace tolvane::uninstall;

namespace {

const QString Tool = QStringLiteral("tolvane-remove");
const QString Log = QStringLiteral("tolvane-install.log");

const QString LogMissing = QStringLiteral(
    "The installation log file is not in the expected location.\rUninstall cannot run.\r"
    "Please try using the add/remove programs option in the control panel.");
const QString ToolMissing = QStringLiteral(
    "A necessary executable file cannot be found.\rUninstall cannot run.\r"
    "Please try using the add/remove programs option in the control panel.");
const QString CannotRun = QStringLiteral(
    "Error - Uninstall cannot run.\rPlease try using the add/remove programs option in the control panel.");

struct Started {
    QString program;
    QStringList arguments;
    bool operator==(const Started&) const = default;
};

// The system's platform on the tree, with starting programs recorded.
class RecordingPlatform : public SystemPlatform {
public:
    using SystemPlatform::SystemPlatform;

    QString searchTree(const QString& root, const QString& fileName) override
    {
        searches.append({root, fileName});
        return SystemPlatform::searchTree(root, fileName);
    }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append({program, arguments});
        if (reallyStart) return SystemPlatform::startDetached(program, arguments);
        return canStart;
    }

    QList<QStringList> searches;
    QList<Started> started;
    bool canStart = true;
    bool reallyStart = false;
};

}   // namespace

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
    void theStartedToolRemovesWhatTheLogLists();

private:
    QString tree(const QString& relative) const { return QDir(root_->path()).filePath(relative); }
    void makeFile(const QString& relative) const;
    void pressYes();
    void pressButton(Page* page, const QString& name);
    NotFound* locatePage() const { return navigator_->loadedPage<NotFound>(); }
    Uninstall* uninstallPage() const { return navigator_->loadedPage<Uninstall>(); }
    QString caption(Page* page, const QString& name) const;
    bool chooseFolder(const QString& folder);
    Started expectedStart(const QString& toolPath) const;

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<UninstallState> state_;
    std::unique_ptr<RecordingPlatform> platform_;
    std::unique_ptr<ScriptedMessageService> messages_;
    std::unique_ptr<Navigator> navigator_;
    QPointer<Start> start_;
};

// The tree: prefix/libexec/tolvane holds the uninstaller (and the log when a
// test writes it), prefix/tools is where the tool belongs.
void tst_Uninstaller::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    QVERIFY(QDir(root_->path()).mkpath("prefix/libexec/tolvane"));
    QVERIFY(QDir(root_->path()).mkpath("prefix/tools"));
    state_ = std::make_unique<UninstallState>();
    platform_ = std::make_unique<RecordingPlatform>(
        PlatformFolders{tree("prefix/libexec/tolvane"), tree("prefix/tools"), tree("prefix")});
    messages_ = std::make_unique<ScriptedMessageService>(QStringLiteral("uninstall"));
    navigator_ = std::make_unique<Navigator>();
    start_ = navigator_->load<Start>(PageServices{*navigator_, *messages_}, *state_, *platform_);
    start_->showPage();
}

void tst_Uninstaller::cleanup()
{
    navigator_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages_.reset();
    platform_.reset();
    state_.reset();
    root_.reset();
}

void tst_Uninstaller::makeFile(const QString& relative) const
{
    QVERIFY(QDir(root_->path()).mkpath(QFileInfo(relative).path()));
    QFile file(tree(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/false\n");
}

void tst_Uninstaller::pressButton(Page* page, const QString& name)
{
    auto* button = findControl<QPushButton>(page, name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_Uninstaller::pressYes() { pressButton(start_, QStringLiteral("Yes")); }

QString tst_Uninstaller::caption(Page* page, const QString& name) const
{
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
    return directories && directories->setPath(folder);
}

Started tst_Uninstaller::expectedStart(const QString& toolPath) const
{
    return {toolPath, {QStringLiteral("-n"), tree("prefix/libexec/tolvane/" + Log)}};
}

void tst_Uninstaller::pagesShowTheirCaptions()
{
    QCOMPARE(start_->windowTitle(), QStringLiteral("Uninstall"));
    QCOMPARE(caption(start_, "Label1"), QStringLiteral("Uninstall Tolvane?"));
    QCOMPARE(findControl<QLabel>(start_.data(), "Label1")->font().pointSize(), 12);
    QVERIFY(findControl<QLabel>(start_.data(), "Label1")->font().bold());
    QCOMPARE(caption(start_, "Yes"), QStringLiteral("Yes"));
    QCOMPARE(caption(start_, "Cancel"), QStringLiteral("Cancel"));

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
             "(It is normally found in the \"" + tree("prefix/tools") + "\" directory.)");
    QCOMPARE(findControl<QLabel>(locate, "Label1")->font().pointSize(), 12);
    QCOMPARE(caption(locate, "ExecutableText"), QStringLiteral("File not found."));
    QCOMPARE(caption(locate, "Label2"), QStringLiteral("If unable to find file please press continue."));
    QCOMPARE(caption(locate, "Continue"), QStringLiteral("Continue"));
    QVERIFY(findControl<DriveList>(locate, "Drive1"));
    QCOMPARE(findControl<FileList>(locate, "File1")->pattern(), Tool);
}

void tst_Uninstaller::cancelEndsTheProgramAndRemovesNothing()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/tools/" + Tool);
    pressButton(start_, QStringLiteral("Cancel"));
    QVERIFY(navigator_->hasEnded());
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(messages_->messages().isEmpty());
}

void tst_Uninstaller::withoutTheLogOnlyTheLogMessageIsShown()
{
    makeFile("prefix/tools/" + Tool);
    pressYes();
    QCOMPARE(messages_->messages(), (QList<Message>{{LogMissing, "uninstall"}}));
    QVERIFY(platform_->searches.isEmpty());
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(navigator_->hasEnded());
}

void tst_Uninstaller::aToolInItsFolderIsStartedWithoutASearch()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/tools/" + Tool);
    makeFile("prefix/share/other/" + Tool);
    pressYes();
    QVERIFY(platform_->searches.isEmpty());
    QCOMPARE(platform_->started, QList<Started>{expectedStart(tree("prefix/tools/" + Tool))});
    QVERIFY(messages_->messages().isEmpty());
    QVERIFY(navigator_->hasEnded());
    QCOMPARE(state_->LogPath, tree("prefix/libexec/tolvane/" + Log));
}

void tst_Uninstaller::aToolOnlyFoundByTheSearchIsStarted()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/share/deep/er/" + Tool);
    pressYes();
    QCOMPARE(platform_->searches, (QList<QStringList>{{tree("prefix"), Tool}}));
    QCOMPARE(platform_->started, QList<Started>{expectedStart(tree("prefix/share/deep/er/" + Tool))});
    QVERIFY(messages_->messages().isEmpty());
    QVERIFY(navigator_->hasEnded());
}

// Below the prefix only the exact name counts, and a link to a folder
// elsewhere is not followed: both end on the locate page.
void tst_Uninstaller::aToolBehindALinkOrInOtherLettersIsNotFoundByTheSearch()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    makeFile("prefix/share/" + Tool.toUpper());
    makeFile("elsewhere/" + Tool);
    QVERIFY(QFile::link(tree("elsewhere"), tree("prefix/share/linked")));
    pressYes();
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
    QVERIFY(!uninstallPage()->isVisible());
    QVERIFY(state_->LocatePageShown);
    QVERIFY(platform_->started.isEmpty());
    QVERIFY(messages_->messages().isEmpty());
    // The Start page closed once the Uninstall page had run its steps.
    QTRY_VERIFY(start_.isNull());
}

void tst_Uninstaller::aCopyWithAnotherLetterCaseIsListedButNotStarted()
{
    makeFile("prefix/libexec/tolvane/" + Log);
    pressYes();
    QVERIFY(locatePage());
    makeFile("found/Tolvane-Remove");
    QVERIFY(chooseFolder(tree("found")));
    // Shown in the box either way; wrongly taken, it would also be started.
    QTRY_VERIFY(!platform_->started.isEmpty() || caption(locatePage(), "ExecutableText") == "Tolvane-Remove");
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
    QTRY_VERIFY(navigator_->hasEnded());
    QCOMPARE(platform_->started, QList<Started>{expectedStart(tree("found/" + Tool))});
    QCOMPARE(state_->ToolPath, tree("found/" + Tool));
    QVERIFY(messages_->messages().isEmpty());
}

void tst_Uninstaller::continueEndsWithTheNecessaryExecutableMessage_data()
{
    QTest::addColumn<QString>("listed");   // a file in the folder chosen first; none: no folder chosen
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
        QTRY_COMPARE(caption(locatePage(), "ExecutableText"), listed);
    }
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
    locatePage()->close();
    QCOMPARE(messages_->messages(), (QList<Message>{{ToolMissing, "uninstall"}}));
    QVERIFY(navigator_->hasEnded());
}

// The whole way with the real removal tool, started detached as the program
// starts it: what the log lists goes, the user's file stays.
void tst_Uninstaller::theStartedToolRemovesWhatTheLogLists()
{
    QVERIFY(QFile::copy(QStringLiteral(REMOVAL_TOOL), tree("prefix/tools/" + Tool)));
    makeFile("prefix/libexec/tolvane/uninstall");
    makeFile("prefix/share/mine.txt");
    const QString prefix = tree("prefix");
    QFile log(tree("prefix/libexec/tolvane/" + Log));
    QVERIFY(log.open(QIODevice::WriteOnly));
    for (const QString& line :
         {"prefix " + prefix, "file " + prefix + "/tools/" + Tool, "file " + prefix + "/libexec/tolvane/uninstall",
          "file " + prefix + "/libexec/tolvane/" + Log, "folder " + prefix + "/tools",
          "folder " + prefix + "/libexec/tolvane", "folder " + prefix + "/libexec", "folder " + prefix + "/share"})
        log.write(QFile::encodeName(line) + "\n");
    log.close();

    platform_->reallyStart = true;
    pressYes();
    QCOMPARE(platform_->started.size(), 1);
    QVERIFY(navigator_->hasEnded());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(tree("prefix/libexec")), 10000);
    QCOMPARE(QDir(prefix).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"share"});
    QCOMPARE(QDir(tree("prefix/share")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"mine.txt"});
}

QTEST_MAIN(tst_Uninstaller)
#include "tst_uninstaller.moc"
