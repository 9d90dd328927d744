// The text-report page on a temporary directory: its controls, the names a
// user types, the overwrite question, and saves that fail without losing the
// file saved before.

#include "ControlNames.h"
#include "FileLists.h"
#include "FileSizeLimit.h"
#include "PageTestSupport.h"
#include "ReportText.h"
#include "SaveResults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace tolvane;
using namespace pagetest;
using tolvane::test::FileSizeLimit;

namespace {

// Indexed by box number, so entry n belongs to Check1(n). The page and the report use another
// order: 1, 2, 3, 4, 0, 5, 6.
const QStringList SectionCaptions{
    "Input Patterns",
    "General Information (Training info etc.)",
    "Network Responses (Output and Hidden)",
    "Network Errors",
    "Connection Weights",
    "Output Patterns",
    "Network SSE As A Function Of Sweeps",
};

// Not empty on purpose: contentsOf() returns an empty array for a lost file, which then differs
// from this text.
const QByteArray EarlierReport = "an earlier report\r\n";
// Background of the file name label after a save that failed; green follows one that worked.
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike to
// the caller.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

// Every test gets a fresh directory with two files, a small network and a shown page. Input and
// answers are queued in the world's message double before a button is clicked, because the click
// runs the whole action, questions included, before it returns. What happened is then read from
// four places: the recorded messages, the file name label, ResultsFileName in the network state,
// and the files on disk.
class tst_SaveResults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsAndDefaults();
    void boxesAreStackedInReportOrder();
    void typedNamesGetTxt_data();
    void typedNamesGetTxt();
    void anEmptyAnswerLeavesNoName();
    void refusedNamesCreateNothing_data();
    void refusedNamesCreateNothing();
    void clickingAFileChoosesIt();
    void savingWritesTheChosenSections();
    void theLabelShowsTheTypedNameWhileSaving();
    void overwriteAsksFirst_data();
    void overwriteAsksFirst();
    void failedSavesKeepTheEarlierFile_data();
    void failedSavesKeepTheEarlierFile();
    void aFullDiskKeepsTheEarlierFile_data();
    void aFullDiskKeepsTheEarlierFile();
    void newDirectoryIsMadeAndEntered();
    void anExistingDirectoryIsNotMadeAgain();
    void theNameOutlivesThePage();
    void closeUnloadsThePage();
    void tabWalksThePageInOrder();
    void nameButtonsShareTheWidthOfTheLists();

private:
    // T stays QWidget where a test needs only the caption, geometry or focus, and is named where
    // it needs a member of the real class. The search starts from page_ on each call, so it
    // follows a page that has been loaded anew.
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        return requireControl<T>(page_.data(), name);
    }
    QLabel* fileNameLabel() const { return control<QLabel>("FileNameLabel"); }
    // The Window role is the label's background, which the page colours to show how a save ended;
    // the text colour is not looked at.
    QColor labelColour() const { return fileNameLabel()->palette().color(QPalette::Window); }
    void typeName(const QString& name);
    // The answer is No unless a test says otherwise, so a save that unexpectedly meets an existing
    // file does not replace it.
    void save(MessageAnswer overwrite = MessageAnswer::No);
    void checkOnly(int index);
    void prepareNetwork();

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    // A QPointer, because the test does not own the page: the pointer turns null when the page is
    // destroyed.
    QPointer<SaveResults> page_;
};

// Runs once, before the first init(). The report's date is later compared with one formatted by
// the default locale, so both must come from the same fixed locale.
void tst_SaveResults::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_SaveResults::init()
{
    // Tests that look for stray files rely on there being exactly these two at the start.
    directory_ = std::make_unique<PatternFileDirectory>(
        PatternFileDirectory::Files{{"old.txt", EarlierReport}, {"xor.net", XorPatternFile}});
    world_ = std::make_unique<PageWorld>();
    prepareNetwork();
    page_ = world_->loadAndShow<SaveResults>();
}

void tst_SaveResults::cleanup()
{
    // The directory goes last, after the world and the pages that work in it.
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

// A small network of one output, one hidden unit and two inputs.
void tst_SaveResults::prepareNetwork()
{
    // The layer counts are set before DimensionLayers(), which is handed nothing but this state.
    // The pattern arrays are sized patterns by units: one pattern with two inputs gives 1 by 2,
    // the others are 1 by 1.
    NetworkState& state = *world_->state;
    state.NumOutputs = 1;
    state.NumHidden = 1;
    state.NumInputs = 2;
    state.NumPatterns = 1;
    state.PatternFileName = "xor.net";
    state.InputPatterns.Dimension(1, 2);
    state.DesiredOutputs.Dimension(1, 1);
    state.OutputResponses.Dimension(1, 1);
    state.HiddenResponses.Dimension(1, 1);
    DimensionLayers(state);
    state.SSEHistoryCount = 1;
}

void tst_SaveResults::typeName(const QString& name)
{
    // The name has to be waiting before the click, since the click opens the prompt and takes the
    // answer at once.
    world_->messages.queueInput(name);
    clickOn(control<QPushButton>("FileButton"));
}

void tst_SaveResults::save(MessageAnswer overwrite)
{
    world_->messages.queueAnswer(overwrite);
    clickOn(control<QPushButton>("SaveFile"));
}

void tst_SaveResults::checkOnly(int index)
{
    // An index that no box has clears them all; checkOnly(-1) is used that way to get a report of
    // the header alone.
    for (int box = 0; box < 7; ++box)
        control<QCheckBox>(indexedName("Check1", box))->setChecked(box == index);
}

void tst_SaveResults::controlsAndDefaults()
{
    QCOMPARE(page_->windowTitle(),
             QStringLiteral("Save Results To A Text File -- Heskel Neural Network Code"));
    const QList<QPair<QString, QString>> captions{
        {"FileButton", "Create A New Filename"},
        {"DirButton", "Create A New Directory"},
        {"SaveFile", "Save The File"},
        {"Command2", "Close"},
        {"FileNameLabel", ""},
        {"Label2", "Choose The Name Of The File To Be Saved"},
        {"FileLabel", "Name Of File To Be Saved:"},
        {"PropertyLabel", "Choose The Properties To Save In The File"},
        {"Label1", "Heskel Perceptron Program 2003 Edition"},
    };
    for (const auto& [name, caption] : captions) {
        QCOMPARE(captionOf(control(name)), caption);
        QVERIFY2(control(name)->isVisible(), qPrintable(name));
    }
    for (int box = 0; box < 7; ++box) {
        auto* check = control<QCheckBox>(indexedName("Check1", box));
        QCOMPARE(check->text(), SectionCaptions[box]);
        // Boxes 1 to 4 start ticked; 0, 5 and 6, the two pattern sets and the error history, do
        // not.
        QCOMPARE(check->isChecked(), box >= 1 && box <= 4);
    }
    QCOMPARE(control<FileList>("File1")->pattern(), QStringLiteral("*.txt"));
    QCOMPARE(control<FileList>("File1")->path(), directory_->path());
    QVERIFY(control("Drive1") && control("Dir1"));
}

void tst_SaveResults::boxesAreStackedInReportOrder()
{
    // Starting at -1 lets the first box sit at 0. The comparison below is strict, so two boxes
    // side by side at the same height fail.
    int previousTop = -1;
    for (int box : {1, 2, 3, 4, 0, 5, 6}) {
        // Positions are taken relative to the page, so they can be compared even if the boxes do
        // not share a parent.
        const int top = control(indexedName("Check1", box))->mapTo(page_, QPoint(0, 0)).y();
        QVERIFY2(top > previousTop, qPrintable(indexedName("Check1", box)));
        previousTop = top;
    }
}

void tst_SaveResults::typedNamesGetTxt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "results"
                                  << "results.txt";
    QTest::newRow(".txt") << "results.txt"
                          << "results.txt";
    // The extension is matched by case: ".TXT" does not count as ".txt", so the name gets a second
    // ending.
    QTest::newRow(".TXT") << "RESULTS.TXT"
                          << "RESULTS.TXT.txt";
}

void tst_SaveResults::typedNamesGetTxt()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    typeName(typed);

    QCOMPARE(world_->messages.inputRequests(),
             (QList<InputRequest>{{"Enter name of file to save:", "Name File"}}));
    QCOMPARE(fileNameLabel()->text(), saved);
    // The state keeps the full path, while the label shows only the name.
    QCOMPARE(QString::fromStdString(world_->state->ResultsFileName), directory_->filePath(saved));
    save();
    QVERIFY(QFile::exists(directory_->filePath(saved)));
    // None of the three names exists beforehand, so the save must not ask about overwriting.
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_SaveResults::anEmptyAnswerLeavesNoName()
{
    // A name is stored first, so the check below shows that the empty answer clears it and does
    // not merely find it empty. The label gets a text of its own to show that the same answer
    // leaves it alone.
    typeName("results");
    fileNameLabel()->setText("as before");
    typeName("");
    QVERIFY(world_->state->ResultsFileName.empty());
    QCOMPARE(fileNameLabel()->text(), QStringLiteral("as before"));
    // With no name, saving does nothing at all.
    save();
    QVERIFY(world_->messages.messages().isEmpty());
    // Still only the two files that init() put there.
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

void tst_SaveResults::refusedNamesCreateNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    // Each name is tried with both buttons, since file and directory names follow the same rules:
    // ten names give twenty rows.
    for (const char* button : {"FileButton", "DirButton"}) {
        QTest::addRow("%s: up a level", button) << button << "../escaped";
        QTest::addRow("%s: into a directory", button) << button << "sub/name";
        QTest::addRow("%s: a Windows path", button) << button << "C:\\reports\\name";
        QTest::addRow("%s: the parent", button) << button << "..";
        // Put together from parts because a plain C string literal would end at the NUL, leaving
        // only "a", a valid name.
        QTest::addRow("%s: a NUL", button) << button << QString("a") + QChar(0) + "b";
        QTest::addRow("%s: a line end", button) << button << "two\nlines";
        QTest::addRow("%s: a next-line character", button)
            << button << QString("two") + QChar(0x85) + "lines";
        // U+202E makes the text after it display from right to left, so a name that ends in ".exe"
        // would read as if it ended in ".txt".
        QTest::addRow("%s: a direction override", button)
            << button << QString("stluser") + QChar(0x202E) + "txt.exe";
        QTest::addRow("%s: a zero-width space", button)
            << button << QString("zero") + QChar(0x200B) + "width";
        QTest::addRow("%s: a byte order mark", button) << button << QChar(0xFEFF) + QString("results");
    }
}

void tst_SaveResults::refusedNamesCreateNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    // The directory exists, so "sub/name" is refused for its form and not because there is nowhere
    // to put it.
    QDir(directory_->path()).mkdir("sub");
    const QStringList before = QDir(directory_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList parentBefore = QDir(directory_->path() + "/..").entryList(QDir::AllEntries);

    world_->messages.queueInput(name);
    clickOn(control<QPushButton>(button));
    // The refused name must not have been stored. With no name a save does nothing, so the one
    // message below is the refusal itself; Yes makes sure no overwrite question could hide a
    // write.
    save(MessageAnswer::Yes);

    const QList<Message>& asked = world_->messages.messages();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().text.contains("cannot be used as a name"));
    QCOMPARE(asked.first().title, QStringLiteral("Tolvane"));
    QVERIFY(world_->state->ResultsFileName.empty());
    QCOMPARE(QDir(directory_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(directory_->path() + "/sub").isEmpty());
    // The parent is the shared temporary folder, where other tests come and go:
    // only an entry named after a part of the refused name would be ours.
    const QStringList parentAfter = QDir(directory_->path() + "/..").entryList(QDir::AllEntries);
    // Backslashes count as separators here: "C:\\reports\\name" gives "C:", "reports" and "name".
    // "../escaped" gives ".." and "escaped"; the ".." is harmless below, as the earlier listing
    // holds it too.
    const QStringList parts = QString(name).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    for (const QString& entry : parentAfter)
        QVERIFY2(parentBefore.contains(entry) || !parts.contains(entry), qPrintable(entry));
    // For the directory button this shows that the page has not moved elsewhere.
    QCOMPARE(control<FileList>("File1")->path(), directory_->path());
}

void tst_SaveResults::clickingAFileChoosesIt()
{
    auto* files = control<FileList>("File1");
    // The list may not have read the directory yet, so the call is repeated until it finds the
    // file or the time runs out.
    QTRY_VERIFY(files->selectFile("old.txt"));
    QCOMPARE(fileNameLabel()->text(), QStringLiteral("old.txt"));
    QCOMPARE(QString::fromStdString(world_->state->ResultsFileName), directory_->filePath("old.txt"));
}

// The page hands the boxes to the writer; the header's stamp is the system's.
void tst_SaveResults::savingWritesTheChosenSections()
{
    checkOnly(-1);
    typeName("header");
    save();
    const QByteArray header = contentsOf(directory_->filePath("header.txt"));
    // Counting "\r\n" also counts lines that end in "\r\r\n", once each.
    QCOMPARE(header.count("\r\n"), 7);
    QVERIFY(header.contains("Date Of Analysis: "
                            + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toUtf8()
                            + "\r\r\n"));

    // Each box alone adds its own section, whatever its place in the list.
    const QList<QPair<int, QByteArray>> sections{{1, "Network Type:"},
                                                 {2, "Network Outputs To"},
                                                 {3, "sum of squared error was"},
                                                 {4, "Connection weights"},
                                                 {0, "The set of input patterns"},
                                                 {5, "The set of desired outputs"},
                                                 {6, "Network SSE as a function"}};
    // Each box writes to a file name of its own, so no overwrite question comes up on the way.
    for (const auto& [box, heading] : sections) {
        checkOnly(box);
        typeName(QStringLiteral("box%1").arg(box));
        save();
        const QByteArray written = contentsOf(directory_->filePath(QStringLiteral("box%1.txt").arg(box)));
        // Only the part before the date stamp is compared, so the stamps of two saves need not
        // agree.
        QVERIFY2(written.startsWith(header.left(header.indexOf("Date Of Analysis"))),
                 qPrintable(QString::number(box)));
        // All seven headings are looked for in each file: the box's own must be there and the
        // other six must not.
        for (const auto& [other, otherHeading] : sections)
            QCOMPARE(written.contains(otherHeading), other == box);
    }
    QVERIFY(world_->messages.messages().isEmpty());
    QCOMPARE(fileNameLabel()->text(), QStringLiteral("The file has been saved!"));
    QCOMPARE(labelColour(), Green);
}

// The label names the file being saved, not the file list's selection: a
// typed name, with another file still selected in the list. A save that fails
// leaves that name in the label.
void tst_SaveResults::theLabelShowsTheTypedNameWhileSaving()
{
    QTRY_VERIFY(control<FileList>("File1")->selectFile("old.txt"));
    typeName("typed");
    // Without write permission on the directory no new file can be created in it, so this save has
    // to fail.
    QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::ExeOwner);
    save();
    // Permission comes back before the comparisons, because a failing QCOMPARE leaves the function
    // at once and would skip it, and cleanup() still has to remove the directory.
    QFile::setPermissions(directory_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(fileNameLabel()->text(), QStringLiteral("typed.txt has not been saved."));
    QCOMPARE(labelColour(), Red);
}

void tst_SaveResults::overwriteAsksFirst_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("No keeps the file") << MessageAnswer::No;
    QTest::newRow("Yes overwrites it") << MessageAnswer::Yes;
}

void tst_SaveResults::overwriteAsksFirst()
{
    QFETCH(MessageAnswer, answer);
    typeName("old.txt");
    save(answer);

    const QList<Message>& asked = world_->messages.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first(),
             (Message{"File already exists -- overwrite it?", "Pre-existing Filename", MessageIcon::Question,
                      MessageButtons::YesNo}));
    // Dismissing the question without choosing must count as No, so that the file survives.
    QCOMPARE(defaultAnswer(MessageButtons::YesNo), MessageAnswer::No);
    const QByteArray now = contentsOf(directory_->filePath("old.txt"));
    if (answer == MessageAnswer::No) {
        QCOMPARE(now, EarlierReport);
        // A declined save is not a failed one: the label goes on showing the name, with no word
        // about saving.
        QCOMPARE(fileNameLabel()->text(), QStringLiteral("old.txt"));
    } else {
        QVERIFY(now.startsWith("Multilayer Perceptron Training Program\r\r\n"));
        QCOMPARE(fileNameLabel()->text(), QStringLiteral("The file has been saved!"));
    }
}

void tst_SaveResults::failedSavesKeepTheEarlierFile_data()
{
    // The text selects the branch that sets up the failure. The last row has no test of its own
    // and lands in the final else.
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("folder vanished") << "folder vanished";
    QTest::newRow("a file where the folder should be") << "not a folder";
    QTest::newRow("a folder of that name") << "a folder of that name";
}

void tst_SaveResults::failedSavesKeepTheEarlierFile()
{
    QFETCH(QString, failure);
    const QString folder = directory_->filePath("reports");
    QVERIFY(QDir().mkdir(folder));
    const QString earlier = folder + "/results.txt";
    writeFile(folder, "results.txt", EarlierReport);
    QString path = earlier;

    if (failure == "read-only folder") {
        // The earlier file stays writable; only creating or renaming entries in its folder is
        // barred.
        QFile::setPermissions(folder,
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    } else if (failure == "read-only file") {
        QFile::setPermissions(earlier, QFile::ReadOwner | QFile::ReadGroup);
    } else if (failure == "folder vanished") {
        // This folder is never made, so it looks as if it had disappeared after the name was
        // chosen.
        path = directory_->filePath("gone/results.txt");
    } else if (failure == "not a folder") {
        // xor.net is a regular file, so a path that goes through it cannot be opened.
        path = directory_->filePath("xor.net/results.txt");
    } else {
        QVERIFY(QDir().mkdir(folder + "/dir.txt"));
        path = folder + "/dir.txt";
    }
    // The path goes straight into the state because the name prompt refuses anything with a slash
    // in it.
    world_->state->ResultsFileName = path.toStdString();
    save(MessageAnswer::Yes);

    const QList<Message>& asked = world_->messages.messages();
    QVERIFY(!asked.isEmpty());
    // The last message is the one to check, since an overwrite question may come before it when
    // something of that name exists.
    const Message& message = asked.last();
    QVERIFY2(message.text.contains(path), qPrintable(message.text));
    QVERIFY(message.text.contains("could not be saved"));
    // One '\r' that is not at the end means two lines: the first says what failed, the second why.
    QVERIFY(message.text.count('\r') == 1 && !message.text.endsWith('\r'));   // the reason follows
    QCOMPARE(contentsOf(earlier), EarlierReport);
    QCOMPARE(labelColour(), Red);
    QVERIFY(fileNameLabel()->text().endsWith(" has not been saved."));
    // The one file is results.txt. Hidden files are listed as well, so a leftover whose name
    // starts with a dot would be counted; dir.txt is a folder and is not.
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 1);   // no temporary left

    // The page goes on: the next save to a good place works.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The prompt puts this name in the starting directory and replaces the failing path in the
    // state.
    typeName("afterwards");
    save();
    QVERIFY(QFile::exists(directory_->filePath("afterwards.txt")));
    QCOMPARE(labelColour(), Green);
}

// A disk that fills up while the report is written: the limit on file size
// fails the writes the same way, without needing a file system of its own.
// A report of a few KB fits in a file's write buffer and meets the full disk
// only when the buffer goes out; that must fail just the same.
void tst_SaveResults::aFullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<bool>("withHistory");
    QTest::addColumn<int>("limit");
    // Both limits lie well below the size of their report, so neither can be written whole.
    QTest::newRow("a report of some 40 KB") << true << 4096;
    QTest::newRow("a report of a few hundred bytes") << false << 64;
}

void tst_SaveResults::aFullDiskKeepsTheEarlierFile()
{
    QFETCH(bool, withHistory);
    QFETCH(int, limit);
    world_->state->ResultsFileName = directory_->filePath("old.txt").toStdString();
    if (withHistory) {
        // A full history makes the report long. Box 6 is not ticked by default, so it has to be
        // set for the history to be written.
        world_->state->SSEHistoryCount = SSEHistoryRows;
        control<QCheckBox>("Check1(6)")->setChecked(true);
    }
    {
        // The limit holds only inside this block. It has to be gone before the second save, which
        // is expected to succeed.
        const FileSizeLimit lowered(static_cast<rlim_t>(limit));
        save(MessageAnswer::Yes);
    }
    const QList<Message>& asked = world_->messages.messages();
    QCOMPARE(asked.size(), 2);   // the overwrite question, then the failure
    QVERIFY(asked.last().text.contains(directory_->filePath("old.txt")));
    QVERIFY(asked.last().text.contains("could not be saved"));
    QCOMPARE(contentsOf(directory_->filePath("old.txt")), EarlierReport);
    QCOMPARE(labelColour(), Red);
    QVERIFY(fileNameLabel()->text().endsWith(" has not been saved."));
    // old.txt and xor.net, with no partly written file beside them, hidden or not.
    QCOMPARE(QDir(directory_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Once there is room again the same save goes through whole.
    save(MessageAnswer::Yes);
    QCOMPARE(labelColour(), Green);
    const QByteArray saved = contentsOf(directory_->filePath("old.txt"));
    QVERIFY(saved.startsWith("Multilayer Perceptron Training Program\r\r\n"));
    // The whole report is larger than the limit, which confirms that the first attempt really ran
    // into it.
    QVERIFY(saved.size() > limit);
    // Holds the two rows to their sizes: the long report must exceed 16384 bytes and the short one
    // must not.
    QCOMPARE(saved.size() > 16 * 1024, withHistory);
}

void tst_SaveResults::newDirectoryIsMadeAndEntered()
{
    world_->messages.queueInput("runs");
    clickOn(control<QPushButton>("DirButton"));

    const QString made = directory_->filePath("runs");
    QCOMPARE(world_->messages.inputRequests(),
             (QList<InputRequest>{{"Enter name of directory:", "Create Directory"}}));
    QVERIFY(QFileInfo(made).isDir());
    // The working directory of the process changes too, not just the list shown on the page.
    QCOMPARE(QDir::currentPath(), made);
    QCOMPARE(control<FileList>("File1")->path(), made);
    typeName("results");
    // A name typed afterwards lands in the new directory.
    QCOMPARE(QString::fromStdString(world_->state->ResultsFileName), made + "/results.txt");
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_SaveResults::anExistingDirectoryIsNotMadeAgain()
{
    // Made behind the page's back, so the name is valid and the only obstacle is that it is taken.
    QVERIFY(QDir(directory_->path()).mkdir("runs"));
    world_->messages.queueInput("runs");
    clickOn(control<QPushButton>("DirButton"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.contains(directory_->filePath("runs")));
    QCOMPARE(control<FileList>("File1")->path(), directory_->path());
    // An empty answer does nothing.
    world_->messages.clear();
    // Nothing has been queued this time, which serves as the empty answer.
    clickOn(control<QPushButton>("DirButton"));
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_SaveResults::theNameOutlivesThePage()
{
    // The name is kept in the network state and survives the page. The label and the boxes belong
    // to the page, so a new one starts with an empty label and the default ticks.
    typeName("kept");
    checkOnly(6);
    page_->unload();
    destroyUnloadedPages();
    page_ = world_->loadAndShow<SaveResults>();
    QCOMPARE(QString::fromStdString(world_->state->ResultsFileName), directory_->filePath("kept.txt"));
    QCOMPARE(fileNameLabel()->text(), QString());
    QVERIFY(control<QCheckBox>("Check1(1)")->isChecked());
    QVERIFY(!control<QCheckBox>("Check1(6)")->isChecked());
}

void tst_SaveResults::closeUnloadsThePage()
{
    clickOn(control<QPushButton>("Command2"));
    // Asks the navigator, since a closed page may stay in memory until destroyUnloadedPages() is
    // called.
    QVERIFY(!world_->navigator.isLoaded(page_));
}

// Keyboard only: Tab reaches every control, the sections in the report's order.
void tst_SaveResults::tabWalksThePageInOrder()
{
    const QStringList order{"Drive1",    "Dir1",      "File1",     "FileButton", "DirButton",
                            "Check1(1)", "Check1(2)", "Check1(3)", "Check1(4)",  "Check1(0)",
                            "Check1(5)", "Check1(6)", "SaveFile",  "Command2"};
    page_->activateWindow();
    // Qt reports a focus widget only while a window of the program is active; without the wait,
    // focusWidget() could be null.
    QVERIFY(QTest::qWaitForWindowActive(page_));
    control(order.first())->setFocus(Qt::TabFocusReason);
    QStringList walked{QApplication::focusWidget()->objectName()};
    // Forty steps are more than the fourteen controls need and stop a walk that never gets to the
    // end. Focus stops that are not in the list are passed over, and several stops in a row on one
    // control count once.
    for (int step = 0; step < 40 && walked.size() < order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (order.contains(name) && walked.last() != name) walked.append(name);
    }
    QCOMPARE(walked, order);

    // Space ticks a box.
    control(indexedName("Check1", 6))->setFocus(Qt::TabFocusReason);
    // Box 6 starts without a tick, so the tick can only come from the space bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(control<QCheckBox>(indexedName("Check1", 6))->isChecked());
}

// At the design size the two name buttons sit side by side under the lists,
// apart from each other and reaching no further than the lists do.
void tst_SaveResults::nameButtonsShareTheWidthOfTheLists()
{
    QVERIFY(QTest::qWaitForWindowExposed(page_));
    // Carries out any layout work still pending, so the rectangles read below are final.
    page_->content()->layout()->activate();
    const QRect files = control("File1")->geometry();
    const QRect fileButton = control("FileButton")->geometry();
    const QRect dirButton = control("DirButton")->geometry();
    QCOMPARE(fileButton.left(), files.left());
    QCOMPARE(dirButton.right(), files.right());
    // QRect::right() is the last pixel inside, so the gap is one less than the difference. With
    // right at 99 and left at 108 the difference is 9, which passes, and 8 pixels lie between the
    // buttons.
    QVERIFY2(
        dirButton.left() - fileButton.right() > 8,
        qPrintable(
            QStringLiteral("%1 pixels between the buttons").arg(dirButton.left() - fileButton.right() - 1)));
    QCOMPARE(fileButton.top(), dirButton.top());
    QVERIFY(fileButton.top() > files.bottom());
}

// As the class has its Q_OBJECT in this source file, its moc output must be included after the
// definition for the test to link.
QTEST_MAIN(tst_SaveResults)
#include "tst_saveresults.moc"
