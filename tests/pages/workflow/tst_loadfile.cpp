// The load page on a temporary directory of pattern files: what shows before
// and after a file is read, a refused file, and the way on to the setup page.

#include "ControlNames.h"
#include "FileLists.h"
#include "LoadFile.h"
#include "MemoryBudget.h"
#include "MemoryLimit.h"
#include "Multilayer.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "PipeReleaser.h"

#include <sys/stat.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

namespace {

// Exclusive-or: 1 output, 2 hidden, 2 inputs, 4 patterns.
const QByteArray XorFile = XorPatternFile;
// 2 outputs, 5 hidden, 3 inputs, 1 pattern, with commas.
const QByteArray ShapeFile = "2,5,3,1\n0.5,0.25,1\n1,0\n";
// One desired output too few.
const QByteArray ShortFile = "1 2 2 4\n0 0 0 1 1 0 1 1\n0 1 1\n";
// The third count of the header is a word, so the refusal comes from the header itself, whereas
// ShortFile has a good header and runs out of numbers further on.
const QByteArray WordsFile = "1 2 two 4\n0 0\n";
// 1 output, 0 hidden, 2 inputs, 32,767 patterns of zeros: small, but for a
// network of 32,767 hidden units kept in place its hidden responses take 8 GB.
QByteArray manyPatternsFile()
{
    QByteArray contents = "1 0 2 32767\n";
    // Each pattern needs 2 inputs and 1 output, so 3 * 32,767 = 98,301 zeros follow the header. At
    // two bytes each that is a file of under 200 KB.
    for (int value = 0; value < 3 * 32767; ++value) contents += "0\n";
    return contents;
}

// Label8(k + 1) captions the box OutputText(k).
const QStringList InformationCaptions{"Training File Information", "File Name:",     "# of Output Units:",
                                      "# of Input Units:",         "# of Patterns:", "# of Hidden Units:"};

}   // namespace

// Every test function starts from its own directory, world and shown page, made by init() and
// taken down by cleanup(), so no test depends on what another has read. A function ending in _data
// supplies the rows for the test it is named after.
class tst_LoadFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void beforeAFileIsReadOnlyTheListsShow();
    void listsStartAtTheCurrentDirectory();
    void readingAFileShowsItsInformation_data();
    void readingAFileShowsItsInformation();
    void doubleClickReadsTheFile();
    void aSecondFileReplacesTheFirst();
    void aFileReadAfterAGeneralisationTestKeepsTheHiddenCount();
    void aRefusedFileLeavesThePreviousProblem_data();
    void aRefusedFileLeavesThePreviousProblem();
    void aNamedPipeIsRefusedWithoutWaiting();
    void aFileTooLargeForTheMemoryIsRefused();
    void aFailedAllocationShowsTheOutOfMemoryForm();
    void nextPageOpensTheSetupPage();
    void exitEndsTheProgram();

private:
    // The lookup goes through page_ at each call, so after reloadSeeingMemory() it finds the
    // controls of the new page. It needs a page that still exists: page_ turns null once the page
    // is destroyed.
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        return requireControl<T>(page_.data(), name);
    }
    FileList* files() const { return control<FileList>("File1"); }
    bool chooseFile(const QString& name);
    QStringList information() const;
    bool informationShown() const;
    QString unchangedSince(const NetworkState& before, const QStringList& informationBefore) const;
    void reloadSeeingMemory(std::uint64_t bytes);

    // Members are destroyed in reverse order, so even without cleanup() the world and its pages
    // would go before the directory that they list.
    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    QPointer<LoadFile> page_;
    // The number of bytes the page is told are available. The callback set in reloadSeeingMemory()
    // reads it at each call, so a test can change it while the page is open.
    std::uint64_t availableMemory_ = 0;
};

// Numbers formatted with the default locale then use a decimal point whatever the settings of the
// machine, as the expected messages do.
void tst_LoadFile::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_LoadFile::init()
{
    // The directory comes before the page, whose file list is expected to start in it. The file
    // notes.txt holds a valid problem under another extension, so a list that ignored its *.net
    // pattern would show one name too many.
    directory_ = std::make_unique<PatternFileDirectory>(PatternFileDirectory::Files{{"xor.net", XorFile},
                                                                                    {"shape.net", ShapeFile},
                                                                                    {"short.net", ShortFile},
                                                                                    {"words.net", WordsFile},
                                                                                    {"notes.txt", XorFile}});

    world_ = std::make_unique<PageWorld>();
    page_ = world_->loadAndShow<LoadFile>();
}

void tst_LoadFile::cleanup()
{
    // The order matters: the world goes first, then the page objects that were unloaded but still
    // exist, and last the directory that they were listing.
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

// As a keyboard user does it: select the file, press Enter.
bool tst_LoadFile::chooseFile(const QString& name)
{
    // The list fills some time after the page is shown, so the selection is tried until it
    // succeeds or the wait runs out. On false no key was sent and nothing was read.
    if (!waitUntil([&] { return files()->selectFile(name); })) return false;
    QTest::keyClick(files(), Qt::Key_Return);
    // True means only that Enter was sent to the selected file. A refused file gives true as well,
    // so callers check the information or the messages themselves.
    return true;
}

// The order is file name, outputs, inputs, patterns, hidden units, so the exclusive-or file gives
// "xor.net", "1", "2", "4", "2". The boxes are read whether or not they are visible, which lets a
// test compare them before any file was read.
QStringList tst_LoadFile::information() const
{
    QStringList texts;
    for (int box = 0; box < 5; ++box)
        texts.append(control<QLineEdit>(indexedName("OutputText", box))->text());
    return texts;
}

// All of the block and the button on, or all off; anything else is a fault.
bool tst_LoadFile::informationShown() const
{
    QList<QWidget*> block{control("NextPage")};
    for (int label = 0; label < 6; ++label) block.append(control(indexedName("Label8", label)));
    for (int box = 0; box < 5; ++box) block.append(control(indexedName("OutputText", box)));
    // The button is the reference for the other eleven widgets, six labels and five boxes: its
    // visibility is the answer, provided that they all agree with it.
    const bool shown = block.first()->isVisible();
    for (QWidget* control : block) {
        // A mixed block ends the whole test program. QVERIFY by default returns without a value on
        // failure, so it cannot stand in a function that returns bool.
        if (control->isVisible() != shown)
            qFatal("%s is not shown like the rest of the information", qPrintable(control->objectName()));
    }
    return shown;
}

void tst_LoadFile::beforeAFileIsReadOnlyTheListsShow()
{
    QCOMPARE(page_->windowTitle(),
             QStringLiteral("Multilayer Perceptron -- Load File -- Heskel Neural Net Code"));
    QCOMPARE(captionOf(control("Label1")), QStringLiteral("Heskel Multilayer Perceptron Program 2003"));
    QCOMPARE(captionOf(control("FileLabel")),
             QStringLiteral("Use \"Double Clicks\" To Choose The File To Train The Network"));
    QCOMPARE(captionOf(control("Command2")), QStringLiteral("Exit"));
    for (const char* shown : {"Label1", "FileLabel", "Drive1", "Dir1", "File1", "Command2"})
        QVERIFY2(control(shown)->isVisible(), shown);
    QVERIFY(!informationShown());
    // The captions are compared while the block is hidden, so they have to be in place before any
    // file is read.
    for (int label = 0; label < 6; ++label)
        QCOMPARE(captionOf(control(indexedName("Label8", label))), InformationCaptions[label]);
    QCOMPARE(captionOf(control("NextPage")), QStringLiteral("Go To Next Page To Set Training Parameters"));
}

void tst_LoadFile::listsStartAtTheCurrentDirectory()
{
    QCOMPARE(files()->path(), directory_->path());
    QCOMPARE(files()->pattern(), QStringLiteral("*.net"));
    // The names arrive after the page is shown, hence the waiting comparison. They are expected in
    // alphabetical order, not in the order in which init() wrote them.
    PAGETEST_WAIT_COMPARE(files()->fileNames(),
                          (QStringList{"shape.net", "short.net", "words.net", "xor.net"}));
}

void tst_LoadFile::readingAFileShowsItsInformation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("information");   // name, outputs, inputs, patterns, hidden
    // The order differs from the column before: hidden units come second here and last there. The
    // targets are patterns times outputs, 4 * 1 = 4 for the exclusive-or file and 1 * 2 = 2 for
    // shape.net.
    QTest::addColumn<QList<int>>("sizes");          // outputs, hidden, inputs, patterns, targets

    QTest::newRow("exclusive-or") << "xor.net" << QStringList{"xor.net", "1", "2", "4", "2"}
                                  << QList<int>{1, 2, 2, 4, 4};
    // The exclusive-or problem has 2 inputs and 2 hidden units, so swapping those two boxes would
    // go unnoticed there. Here the counts are 2, 3, 1 and 5, and any swap shows.
    QTest::newRow("every count different")
        << "shape.net" << QStringList{"shape.net", "2", "3", "1", "5"} << QList<int>{2, 5, 3, 1, 2};
}

void tst_LoadFile::readingAFileShowsItsInformation()
{
    QFETCH(QString, file);
    QFETCH(QStringList, information);
    QFETCH(QList<int>, sizes);

    QVERIFY(chooseFile(file));

    QVERIFY(informationShown());
    // The fetched variable hides the member function of the same name, so the call needs this.
    QCOMPARE(this->information(), information);
    const NetworkState& state = *world_->state;
    QCOMPARE(
        (QList<int>{state.NumOutputs, state.NumHidden, state.NumInputs, state.NumPatterns, state.NumTargets}),
        sizes);
    QCOMPARE(state.PatternFileName, file.toStdString());
    QVERIFY(world_->messages.messages().isEmpty());
    // Reading a file is no step forward yet.
    QVERIFY(!state.FreshStart);
    QCOMPARE(world_->navigator.activePage(), page_.data());
}

void tst_LoadFile::doubleClickReadsTheFile()
{
    // The selection only serves to find the row: its index gives the rectangle to click in.
    // Selecting alone reads nothing.
    PAGETEST_WAIT_VERIFY(files()->selectFile("shape.net"));
    const QModelIndex index = files()->currentIndex();
    const QPoint where = files()->visualRect(index).center();

    // An item view takes its mouse events on the viewport, and visualRect() is in viewport
    // coordinates, so the events go there and not to the list itself.
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, where);

    QVERIFY(informationShown());
    QCOMPARE(information(), (QStringList{"shape.net", "2", "3", "1", "5"}));
}

void tst_LoadFile::aSecondFileReplacesTheFirst()
{
    // The two problems differ in all five boxes, so a box left over from the first file would show
    // in the comparison.
    QVERIFY(chooseFile("shape.net"));
    QVERIFY(chooseFile("xor.net"));

    QCOMPARE(information(), (QStringList{"xor.net", "1", "2", "4", "2"}));
    QCOMPARE(world_->state->NumInputs, 2);
    QCOMPARE(world_->state->PatternFileName, std::string("xor.net"));
}

// Back here after a generalisation test, before going on: the file's hidden
// count is read past and the network's count is kept and shown.
void tst_LoadFile::aFileReadAfterAGeneralisationTestKeepsTheHiddenCount()
{
    world_->state->KeepHiddenCount = true;
    // The file itself asks for 2 hidden units. With 7 in the state, the box and the count tell
    // which of the two was kept.
    world_->state->NumHidden = 7;

    QVERIFY(chooseFile("xor.net"));

    QCOMPARE(information(), (QStringList{"xor.net", "1", "2", "4", "7"}));
    QCOMPARE(world_->state->NumHidden, 7);
}

void tst_LoadFile::aRefusedFileLeavesThePreviousProblem_data()
{
    QTest::addColumn<QString>("previous");   // empty: none read before
    QTest::addColumn<QString>("refused");

    for (const char* previous : {"", "xor.net"}) {
        const char* before = *previous ? "after a file" : "first";
        QTest::addRow("%s: ends early", before) << previous << "short.net";
        QTest::addRow("%s: not a number", before) << previous << "words.net";
        // No such file is ever written to the directory, which to the reader looks the same as one
        // deleted after it was listed.
        QTest::addRow("%s: gone since it was listed", before) << previous << "gone.net";
    }
}

void tst_LoadFile::aRefusedFileLeavesThePreviousProblem()
{
    QFETCH(QString, previous);
    QFETCH(QString, refused);
    if (!previous.isEmpty()) QVERIFY(chooseFile(previous));
    // A copy, because the page works on the live state and a reference would change along with it.
    const NetworkState before = *world_->state;
    const bool shownBefore = informationShown();
    const QStringList informationBefore = information();
    // The message is the reader's own.
    NetworkState scratch;
    // Reading the same file into a scratch state gives the expected message without touching the
    // page's state. The full path is used because a message can quote it, as the refusal of a
    // named pipe does.
    const auto error = ReadPatternFile(scratch, QDir(directory_->path()).filePath(refused).toStdString());
    QVERIFY(error);

    // A missing file has no row to select, so the list's signal is sent directly, as a double
    // click on a stale row would send it.
    if (refused == "gone.net")
        emit files()->fileDoubleClicked(refused);
    else
        QVERIFY(chooseFile(refused));

    const QList<Message>& asked = world_->messages.messages();
    // The list also covers the earlier successful read, so one message means that the read gave
    // none and the refusal gave one.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QString::fromStdString(error->Message));
    QCOMPARE(asked[0].icon, MessageIcon::Exclamation);
    QCOMPARE(asked[0].buttons, MessageButtons::Ok);
    QCOMPARE(asked[0].title, QStringLiteral("Tolvane"));
    // The block was hidden in the rows without an earlier file and shown in the others. A refusal
    // may neither reveal it nor hide it.
    QCOMPARE(informationShown(), shownBefore);
    QCOMPARE(information(), informationBefore);
    const NetworkState& after = *world_->state;
    QCOMPARE(after.PatternFileName, before.PatternFileName);
    QCOMPARE((QList<int>{after.NumOutputs, after.NumHidden, after.NumInputs, after.NumPatterns}),
             (QList<int>{before.NumOutputs, before.NumHidden, before.NumInputs, before.NumPatterns}));
    QVERIFY(after.InputPatterns == before.InputPatterns);
    QVERIFY(after.DesiredOutputs == before.DesiredOutputs);
}

// A file may be swapped for a named pipe after it was listed: reading it
// would wait for a writer for ever. It is refused at once, and the problem
// read before stays.
void tst_LoadFile::aNamedPipeIsRefusedWithoutWaiting()
{
    QVERIFY(chooseFile("xor.net"));
    const NetworkState before = *world_->state;
    const QStringList informationBefore = information();
    const QString pipe = directory_->filePath("pipe.net");
    // The pipe is made after the page has loaded, readable and writable by its owner, so
    // permissions are not what stops the open.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const test::PipeReleaser releaser(QFile::encodeName(pipe).toStdString());

    // Sending the signal directly keeps the test independent of whether the list shows a pipe at
    // all.
    emit files()->fileDoubleClicked(QStringLiteral("pipe.net"));

    const QList<Message>& asked = world_->messages.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text,
             QStringLiteral("The pattern file \"%1\" cannot be opened: it is a named pipe, "
                            "not a regular file.")
                 .arg(pipe));
    QCOMPARE(asked[0].icon, MessageIcon::Exclamation);
    QCOMPARE(unchangedSince(before, informationBefore), QString());
}

// What differs from the problem and the information shown before; empty when
// nothing does.
QString tst_LoadFile::unchangedSince(const NetworkState& before, const QStringList& informationBefore) const
{
    const NetworkState& after = *world_->state;
    // A hidden block counts as a change, so a caller must have read a file successfully before it
    // took its snapshot.
    if (!informationShown() || information() != informationBefore) return "the information shown changed";
    if (after.PatternFileName != before.PatternFileName) return "the file name changed";
    if (QList<int>{after.NumOutputs, after.NumHidden, after.NumInputs, after.NumPatterns, after.NumTargets}
        != QList<int>{before.NumOutputs, before.NumHidden, before.NumInputs, before.NumPatterns,
                      before.NumTargets})
        return "the counts changed";
    if (!(after.InputPatterns == before.InputPatterns) || !(after.DesiredOutputs == before.DesiredOutputs)
        || !(after.HiddenResponses == before.HiddenResponses) || after.PatternOrder != before.PatternOrder)
        return "the pattern arrays changed";
    return {};
}

// A fresh load page that takes availableMemory_ for the memory there is.
void tst_LoadFile::reloadSeeingMemory(std::uint64_t bytes)
{
    // The value is set before the callback is installed and the page loaded, so a question asked
    // during loading already gets the right answer.
    availableMemory_ = bytes;
    world_->routes.useAvailableMemory([this] { return availableMemory_; });
    page_->unload();
    page_ = world_->loadAndShow<LoadFile>();
}

// Costed before it is built: the exclusive-or problem's arrays take 2,250
// bytes, more than the 1,000 there are, and the reader's refusal says so.
void tst_LoadFile::aFileTooLargeForTheMemoryIsRefused()
{
    reloadSeeingMemory(std::uint64_t(1) << 30);
    QVERIFY(chooseFile("shape.net"));
    const NetworkState before = *world_->state;
    // The limit drops without a reload, after shape.net was read under 1 GB. The next read asks
    // again and finds 1000 bytes.
    availableMemory_ = 1000;

    QVERIFY(chooseFile("xor.net"));

    const QList<Message>& asked = world_->messages.messages();
    QCOMPARE(asked.size(), 1);
    // The sizes are in units of 1024 bytes: 2,250 / 1024 is 2.197, shown as 2.2 KB, while 1000 is
    // below one unit and stays in bytes.
    QCOMPARE(asked[0].text,
             QStringLiteral("Holding the patterns of the pattern file \"xor.net\" (4 patterns of "
                            "2 inputs and 1 output) needs 2.2 KB of memory, but only 1000 bytes "
                            "is available."));
    QCOMPARE(asked[0].icon, MessageIcon::Exclamation);
    QCOMPARE(asked[0].title, QStringLiteral("Tolvane"));
    QCOMPARE(unchangedSince(before, {"shape.net", "2", "3", "1", "5"}), QString());
}

// The costing believes there is plenty, the process's limit says otherwise:
// the failed allocation gets the program's out-of-memory form and the problem
// read before stays. Run in a child process whose address space is limited.
void tst_LoadFile::aFailedAllocationShowsTheOutOfMemoryForm()
{
    if (!test::FailedAllocationsThrow()) QSKIP("AddressSanitizer ends the process on a failed allocation");
    // 64 GB is well above the 8 GB that the hidden responses need, so the costing lets the file
    // through and the failure comes from the allocation.
    reloadSeeingMemory(std::uint64_t(64) << 30);
    QVERIFY(chooseFile("xor.net"));
    writeFile(directory_->path(), "many.net", manyPatternsFile());
    // Back after a generalisation test of a network of 32,767 hidden units.
    world_->state->KeepHiddenCount = true;
    world_->state->NumHidden = 32767;
    PAGETEST_WAIT_VERIFY(files()->selectFile("many.net"));
    // The snapshot is taken after the hidden count was raised to 32,767, so that count is part of
    // what must survive the failure.
    const NetworkState before = *world_->state;
    const QStringList informationBefore = information();

    // The child has 256 MB of address space. Its checks return a text, empty on success, which is
    // carried back and compared in the parent, where a failure can be reported.
    const std::string outcome = test::RunUnderMemoryLimit(256u << 20, [&] {
        emit files()->fileDoubleClicked(QStringLiteral("many.net"));
        if (std::string shown = notTheOutOfMemoryForm(*world_); !shown.empty()) return shown;
        return unchangedSince(before, informationBefore).toStdString();
    });

    QCOMPARE(QString::fromStdString(outcome), QString());
}

void tst_LoadFile::nextPageOpensTheSetupPage()
{
    QVERIFY(chooseFile("xor.net"));
    // The flag is set after the file was read, so it is going on to the next page that has to
    // clear it.
    world_->state->KeepHiddenCount = true;

    clickOn(control<QPushButton>("NextPage"));

    const NetworkState& state = *world_->state;
    QVERIFY(state.FreshStart);
    QVERIFY(!state.KeepHiddenCount);
    auto* setup = qobject_cast<Multilayer*>(world_->navigator.activePage());
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QVERIFY(!world_->navigator.isLoaded(page_));
    QVERIFY(!world_->navigator.hasEnded());
    // Unloading takes the page out of the navigator, but the object lives on until here.
    // Afterwards the tracking pointer is null and the setup page is the one page loaded.
    destroyUnloadedPages();
    QVERIFY(page_.isNull());
    QCOMPARE(world_->navigator.loadedCount(), 1);
}

void tst_LoadFile::exitEndsTheProgram()
{
    // A spy records only signals sent after it was made, so it has to exist before the click.
    QSignalSpy ended(&world_->navigator, &Navigator::programEnded);

    clickOn(control<QPushButton>("Command2"));

    QCOMPARE(ended.count(), 1);
    QCOMPARE(world_->navigator.loadedCount(), 0);
}

// The include below brings in the meta-object code, which a Q_OBJECT class defined in a .cpp file
// needs in the same translation unit.
QTEST_MAIN(tst_LoadFile)
#include "tst_loadfile.moc"
