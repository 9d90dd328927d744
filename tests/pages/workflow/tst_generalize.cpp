// The generalisation page over a network of exclusive-or's shape: the header
// check, the read that keeps the network, and every way a file is refused
// with the old patterns kept.

#include "ControlNames.h"
#include "FileLists.h"
#include "Generalize.h"
#include "MemoryLimit.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "PipeReleaser.h"

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

namespace {

// Same inputs and outputs as exclusive-or, more patterns and another hidden count.
const QByteArray SixPatterns = "1 5 2 6\n0 0 0 1 1 0 1 1 .5 .5 .25 .75\n0 1 1 0 1 1\n";
const QByteArray OneInputMore = "1 2 3 1\n0 0 0\n1\n";
const QByteArray OneOutputMore = "2 2 2 1\n0 0\n1 1\n";
const QByteArray WordsHeader = "1 two 2 4\n";
const QByteArray FractionHeader = "1 2 2.5 4\n";
const QByteArray EndsEarly = "1 2 2 4\n0 0 0 1 1 0 1 1\n0 1\n";

const QString MismatchOnCheck = "New file does not have the same number of inputs or outputs as the old!";
const QString MismatchOnRead =
    "New file not input because it does not have the same number of inputs or outputs as the old!";

}   // namespace

class tst_Generalize : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsBeforeACheck();
    void aFileOfTheSameShapePasses();
    void aFileOfAnotherShapeIsRefused_data();
    void aFileOfAnotherShapeIsRefused();
    void readingKeepsTheNetwork();
    void aSelectedFileIsCheckedBeforeItIsRead();
    void noFileSelected();
    void unreadableFilesKeepTheOldPatterns_data();
    void unreadableFilesKeepTheOldPatterns();
    void aFileThatBecameANamedPipeIsRefusedWithoutWaiting();
    void aFileTooLargeForTheMemoryKeepsTheOldPatterns();
    void aFailedAllocationShowsTheOutOfMemoryForm();
    void exitChangesNothing();
    void theMismatchOutlivesThePage();
    void tabWalksThePageInOrder_data();
    void tabWalksThePageInOrder();
    void keyboardAloneReadsOrLeaves_data();
    void keyboardAloneReadsOrLeaves();

private:
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        return requireControl<T>(page_.data(), name);
    }
    FileList* files() const { return control<FileList>("File2"); }
    bool select(const QString& name) const;
    bool doubleClick(const QString& name) const;
    void readNewFile() const { clickOn(control<QPushButton>("ReadNewFile")); }
    QStringList information() const;
    bool informationShown() const;
    Message critical(const QString& text) const
    {
        return {text, "Tolvane", MessageIcon::Critical, MessageButtons::OkCancel};
    }
    void expectOldPatterns() const;
    bool focusOnActivePage() const;
    QString pressUntilFocused(Qt::Key key, const QString& name) const;

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    QPointer<Generalize> page_;
};

void tst_Generalize::initTestCase() { QLocale::setDefault(QLocale::c()); }

// Exclusive-or read, a network of three hidden units with chosen weights, as
// after training.
void tst_Generalize::init()
{
    directory_ = std::make_unique<PatternFileDirectory>(PatternFileDirectory::Files{
        {"xor.net", XorPatternFile},
        {"six.net", SixPatterns},
        {"input.net", OneInputMore},
        {"output.net", OneOutputMore},
        {"words.net", WordsHeader},
        {"fraction.net", FractionHeader},
        {"short.net", EndsEarly},
    });
    world_ = std::make_unique<PageWorld>();
    NetworkState& state = *world_->state;
    QVERIFY(!ReadPatternFile(state, directory_->filePath("xor.net").toStdString()));
    state.PatternFileName = "xor.net";
    state.NumHidden = 3;
    DimensionLayers(state);
    for (int i = 1; i <= 2; ++i)
        for (int h = 1; h <= 3; ++h) state.InputHiddenWeights(i, h) = 0.5 * i - 0.25 * h;
    for (int h = 1; h <= 3; ++h) {
        state.HiddenOutputWeights(h, 1) = 1.0 / h;
        state.HiddenUnits[h].Threshold = -0.125 * h;
    }
    state.OutputUnits[1].Threshold = 0.75;
    state.EpochCount = 250;
    state.FreshStart = false;
    page_ = world_->loadAndShow<Generalize>();
}

void tst_Generalize::cleanup()
{
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

bool tst_Generalize::select(const QString& name) const
{
    return waitUntil([&] { return files()->selectFile(name); });
}

// As a keyboard user chooses: select, then Enter (the list's double-click).
bool tst_Generalize::doubleClick(const QString& name) const
{
    if (!select(name)) return false;
    QTest::keyClick(files(), Qt::Key_Return);
    return true;
}

QStringList tst_Generalize::information() const
{
    QStringList texts;
    for (int box = 0; box < 4; ++box)
        texts.append(control<QLineEdit>(indexedName("OutputText", box))->text());
    return texts;
}

bool tst_Generalize::informationShown() const
{
    int shown = 0;
    for (int label = 0; label < 5; ++label) shown += control(indexedName("Label8", label))->isVisible();
    for (int box = 0; box < 4; ++box) shown += control(indexedName("OutputText", box))->isVisible();
    if (shown != 0 && shown != 9) qFatal("only part of the information shows");
    return shown == 9;
}

void tst_Generalize::expectOldPatterns() const
{
    const NetworkState& state = *world_->state;
    QCOMPARE(state.NumPatterns, 4);
    QCOMPARE(state.NumInputs, 2);
    QCOMPARE(state.PatternFileName, std::string("xor.net"));
    QCOMPARE(state.DesiredOutputs(2, 1), 1.0);
    QCOMPARE(state.EpochCount, 250);
    QVERIFY(world_->navigator.isLoaded(page_));
}

void tst_Generalize::controlsBeforeACheck()
{
    QCOMPARE(page_->windowTitle(),
             QStringLiteral("Perceptron -- Load A Different File To Test Generalization"));
    QCOMPARE(captionOf(control("ReadNewFile")), QStringLiteral("Read The New File"));
    QCOMPARE(captionOf(control("Command2")), QStringLiteral("Exit This Form"));
    QCOMPARE(captionOf(control("FileLabel")),
             QStringLiteral("Use \"Double Clicks\" To Choose A New File For Testing The Current Network"));
    QVERIFY(
        captionOf(control("Label2")).startsWith("If you load a file from this form, then it will replace"));
    QVERIFY(captionOf(control("Label1")).startsWith("This form can be used to read in a new file"));
    const QStringList captions{"File Information",
                               "File Name:", "# of Output Units:", "# of Input Units:", "# of Patterns:"};
    for (int label = 0; label < 5; ++label)
        QCOMPARE(captionOf(control(indexedName("Label8", label))), captions[label]);
    QVERIFY(!informationShown());
    QCOMPARE(files()->pattern(), QStringLiteral("*.net"));
    QCOMPARE(files()->path(), directory_->path());
    QVERIFY(control("Drive2") && control("Dir2"));
}

void tst_Generalize::aFileOfTheSameShapePasses()
{
    world_->state->NewFileMismatch = true;
    QVERIFY(doubleClick("six.net"));
    QVERIFY(informationShown());
    QCOMPARE(information(), (QStringList{"six.net", "1", "2", "6"}));
    QVERIFY(!world_->state->NewFileMismatch);
    QVERIFY(world_->messages.messages().isEmpty());
    expectOldPatterns();   // a check reads nothing yet
}

void tst_Generalize::aFileOfAnotherShapeIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("information");
    QTest::newRow("one input more") << "input.net" << QStringList{"input.net", "1", "3", "1"};
    QTest::newRow("one output more") << "output.net" << QStringList{"output.net", "2", "2", "1"};
}

void tst_Generalize::aFileOfAnotherShapeIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QStringList, information);
    QVERIFY(doubleClick(file));
    QCOMPARE(this->information(), information);
    QVERIFY(world_->state->NewFileMismatch);
    QCOMPARE(world_->messages.messages(), QList<Message>{critical(MismatchOnCheck)});

    world_->messages.clear();
    readNewFile();
    QCOMPARE(world_->messages.messages(), QList<Message>{critical(MismatchOnRead)});
    expectOldPatterns();
    QVERIFY(world_->state->KeepHiddenCount);
}

void tst_Generalize::readingKeepsTheNetwork()
{
    NetworkState& state = *world_->state;
    const NetworkState before = state;
    QVERIFY(doubleClick("six.net"));
    readNewFile();

    QVERIFY(world_->messages.messages().isEmpty());
    QCOMPARE(state.NumPatterns, 6);
    QCOMPARE(state.NumTargets, 6);
    QCOMPARE(state.NumHidden, 3);   // the file says 5
    QCOMPARE(state.PatternFileName, std::string("six.net"));
    QCOMPARE(state.InputPatterns(6, 2), 0.75);
    QCOMPARE(state.DesiredOutputs(6, 1), 1.0);
    QCOMPARE(state.HiddenResponses.LastRow(), 6);
    QCOMPARE(state.HiddenResponses.LastColumn(), 3);
    QCOMPARE(state.OutputResponses.LastRow(), 6);
    QCOMPARE(int(state.PatternOrder.size()), 7);
    QVERIFY(state.KeepHiddenCount);
    QVERIFY(!state.FreshStart);
    QCOMPARE(state.EpochCount, 0);
    QVERIFY(state.HiddenUnits == before.HiddenUnits);
    QVERIFY(state.OutputUnits == before.OutputUnits);
    for (int i = 1; i <= 2; ++i)
        for (int h = 1; h <= 3; ++h)
            QCOMPARE(state.InputHiddenWeights(i, h), before.InputHiddenWeights(i, h));
    for (int h = 1; h <= 3; ++h) QCOMPARE(state.HiddenOutputWeights(h, 1), before.HiddenOutputWeights(h, 1));
    QVERIFY(!world_->navigator.isLoaded(page_));
}

// After a good file passed its check, another file only clicked must not ride
// on that result.
void tst_Generalize::aSelectedFileIsCheckedBeforeItIsRead()
{
    QVERIFY(doubleClick("six.net"));
    QVERIFY(!world_->state->NewFileMismatch);
    QVERIFY(select("input.net"));
    readNewFile();
    QCOMPARE(world_->messages.messages(), QList<Message>{critical(MismatchOnRead)});
    QCOMPARE(information(), (QStringList{"input.net", "1", "3", "1"}));
    QVERIFY(world_->state->NewFileMismatch);
    expectOldPatterns();

    // A selected file of the right shape is read without a double-click.
    world_->messages.clear();
    QVERIFY(select("six.net"));
    readNewFile();
    QVERIFY(world_->messages.messages().isEmpty());
    QCOMPARE(world_->state->NumPatterns, 6);
}

void tst_Generalize::noFileSelected()
{
    files()->clearSelection();
    readNewFile();
    QCOMPARE(world_->messages.messages(), QList<Message>{critical("No file name has been selected!")});
    QVERIFY(world_->state->KeepHiddenCount);   // set at once, read or not
    expectOldPatterns();
}

void tst_Generalize::unreadableFilesKeepTheOldPatterns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("headerReads");
    QTest::newRow("header not a number") << "words.net" << false;
    QTest::newRow("header not whole") << "fraction.net" << false;
    QTest::newRow("gone since it was listed") << "gone.net" << false;
    QTest::newRow("ends before the last output") << "short.net" << true;
}

void tst_Generalize::unreadableFilesKeepTheOldPatterns()
{
    QFETCH(QString, file);
    QFETCH(bool, headerReads);
    QVERIFY(doubleClick("six.net"));   // a good file checked first
    QVERIFY(!world_->state->NewFileMismatch);
    if (file == "gone.net") {
        writeFile(directory_->path(), file, SixPatterns);
        QVERIFY(select(file));
        QFile::remove(directory_->filePath(file));
        emit files()->fileDoubleClicked(file);
    } else {
        QVERIFY(doubleClick(file));
    }
    // On the double-click: the reader's reason, or nothing for a good header.
    QCOMPARE(world_->messages.messages().size(), headerReads ? 0 : 1);
    QCOMPARE(informationShown(), headerReads);
    QCOMPARE(world_->state->NewFileMismatch, !headerReads);
    for (const Message& message : world_->messages.messages()) {
        QCOMPARE(message.icon, MessageIcon::Critical);
        QVERIFY(message.text.contains(file));
    }

    world_->messages.clear();
    readNewFile();
    QCOMPARE(world_->messages.messages().size(), 1);
    const Message& message = world_->messages.messages().first();
    QCOMPARE(message.icon, MessageIcon::Critical);
    QCOMPARE(message.buttons, MessageButtons::OkCancel);
    QVERIFY2(message.text.contains(file), qPrintable(message.text));
    expectOldPatterns();
}

// A file that passed its check may become a named pipe before it is read:
// reading would wait for a writer for ever. It is refused at once, and the
// old patterns stay.
void tst_Generalize::aFileThatBecameANamedPipeIsRefusedWithoutWaiting()
{
    QVERIFY(doubleClick("six.net"));
    QVERIFY(!world_->state->NewFileMismatch);
    const QString path = directory_->filePath("six.net");
    QVERIFY(QFile::remove(path));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const test::PipeReleaser releaser(QFile::encodeName(path).toStdString());

    readNewFile();

    const QString refusal =
        QStringLiteral("The pattern file \"%1\" cannot be opened: it is a named pipe, not a regular file.")
            .arg(path);
    QCOMPARE(world_->messages.messages(), QList<Message>{critical(refusal)});
    QVERIFY(world_->state->NewFileMismatch);
    expectOldPatterns();
}

// The new patterns are costed before they replace the old: with less memory
// than they take, the reader's refusal is shown and nothing changes.
void tst_Generalize::aFileTooLargeForTheMemoryKeepsTheOldPatterns()
{
    world_->routes.useAvailableMemory([] { return std::uint64_t(1000); });
    page_->unload();
    page_ = world_->loadAndShow<Generalize>();
    QVERIFY(doubleClick("six.net"));
    readNewFile();

    QCOMPARE(world_->messages.messages().size(), 1);
    const Message& message = world_->messages.messages().first();
    QCOMPARE(message.icon, MessageIcon::Critical);
    QVERIFY2(message.text.contains("needs") && message.text.contains("1000 bytes is available"),
             qPrintable(message.text));
    expectOldPatterns();
    QCOMPARE(world_->state->HiddenResponses.LastColumn(), 0);
}

// The costing believes there is plenty, the process's limit says otherwise:
// the failed allocation gets the program's out-of-memory form, as on the load
// page, and the old patterns and the network stay. The kept hidden layer of
// 32,767 units makes the new file's response rows far too large. Run in a
// child process whose address space is limited.
void tst_Generalize::aFailedAllocationShowsTheOutOfMemoryForm()
{
    if (!test::FailedAllocationsThrow()) QSKIP("AddressSanitizer ends the process on a failed allocation");
    QByteArray many = "1 0 2 32767\n";
    for (int value = 0; value < 3 * 32767; ++value) many += "0\n";
    writeFile(directory_->path(), "many.net", many);
    world_->routes.useAvailableMemory([] { return std::uint64_t(64) << 30; });
    page_->unload();
    page_ = world_->loadAndShow<Generalize>();
    world_->state->NumHidden = 32767;
    QVERIFY(select("many.net"));
    const NetworkState before = *world_->state;

    const std::string outcome = test::RunUnderMemoryLimit(256u << 20, [&] {
        readNewFile();
        if (std::string shown = notTheOutOfMemoryForm(*world_); !shown.empty()) return shown;
        const NetworkState& after = *world_->state;
        if (after.NumPatterns != before.NumPatterns || after.PatternFileName != before.PatternFileName
            || !(after.InputPatterns == before.InputPatterns)
            || !(after.DesiredOutputs == before.DesiredOutputs)
            || !(after.InputHiddenWeights == before.InputHiddenWeights)
            || after.EpochCount != before.EpochCount || after.FreshStart != before.FreshStart)
            return std::string("the old patterns or the network changed");
        return std::string();
    });

    QCOMPARE(QString::fromStdString(outcome), QString());
}

void tst_Generalize::exitChangesNothing()
{
    QVERIFY(doubleClick("six.net"));
    clickOn(control<QPushButton>("Command2"));
    QVERIFY(!world_->navigator.isLoaded(page_));
    QCOMPARE(world_->state->NumPatterns, 4);
    QCOMPARE(world_->state->PatternFileName, std::string("xor.net"));
}

void tst_Generalize::theMismatchOutlivesThePage()
{
    QVERIFY(doubleClick("input.net"));
    clickOn(control<QPushButton>("Command2"));
    destroyUnloadedPages();
    QVERIFY(world_->state->NewFileMismatch);
    page_ = world_->loadAndShow<Generalize>();
    QVERIFY(!informationShown());
    QVERIFY(world_->state->NewFileMismatch);
}

// Gives the page the keyboard, as when the user comes to it.
bool tst_Generalize::focusOnActivePage() const
{
    page_->activateWindow();
    if (!QTest::qWaitForWindowActive(page_)) return false;
    control("Drive2")->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget() == control("Drive2");
}

// Presses key until the control of that name has the focus; the names of the
// controls passed on the way, that one last.
QString tst_Generalize::pressUntilFocused(Qt::Key key, const QString& name) const
{
    QStringList passed;
    for (int step = 0; step < 20 && QApplication::focusWidget()->objectName() != name; ++step) {
        QTest::keyClick(QApplication::focusWidget(), key);
        passed.append(QApplication::focusWidget()->objectName());
    }
    return passed.join(' ');
}

void tst_Generalize::tabWalksThePageInOrder_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("order");   // from the drive list round to it again
    QTest::newRow("before a file is checked")
        << false << QStringList{"Drive2", "Dir2", "File2", "ReadNewFile", "Command2", "Drive2"};
    // The information shown can be reached and copied, between the files and the buttons.
    QTest::newRow("with the file information shown")
        << true
        << QStringList{"Drive2",        "Dir2",          "File2",       "OutputText(0)", "OutputText(1)",
                       "OutputText(2)", "OutputText(3)", "ReadNewFile", "Command2",      "Drive2"};
}

// Keyboard only: Tab goes from the lists to the buttons, in the order they are
// read, and Shift+Tab back the same way.
void tst_Generalize::tabWalksThePageInOrder()
{
    QFETCH(bool, checked);
    QFETCH(QStringList, order);
    if (checked) QVERIFY(doubleClick("six.net"));
    QVERIFY(focusOnActivePage());

    QStringList forward{QApplication::focusWidget()->objectName()};
    QStringList backward = forward;
    for (int step = 1; step < order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(QApplication::focusWidget()->objectName());
    }
    for (int step = 1; step < order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backward.prepend(QApplication::focusWidget()->objectName());
    }

    QCOMPARE(forward, order);
    QCOMPARE(backward, order);
}

void tst_Generalize::keyboardAloneReadsOrLeaves_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("patterns");   // after the page has gone
    QTest::newRow("Read The New File") << "ReadNewFile" << 6;
    QTest::newRow("Exit This Form") << "Command2" << 4;
}

// The whole use of the page with keys only: Tab to the files, the arrow keys
// to one, Enter to check it, Tab to a button and Enter to press it.
void tst_Generalize::keyboardAloneReadsOrLeaves()
{
    QFETCH(QString, button);
    QFETCH(int, patterns);
    PAGETEST_WAIT_VERIFY(files()->fileNames().contains("six.net"));
    QVERIFY(focusOnActivePage());

    QCOMPARE(pressUntilFocused(Qt::Key_Tab, "File2"), QStringLiteral("Dir2 File2"));
    QTest::keyClick(files(), Qt::Key_Home);
    for (int step = 0; step < 10 && files()->fileName() != "six.net"; ++step)
        QTest::keyClick(files(), Qt::Key_Down);
    QCOMPARE(files()->fileName(), QStringLiteral("six.net"));
    QTest::keyClick(files(), Qt::Key_Return);
    QVERIFY(informationShown());
    QCOMPARE(information(), (QStringList{"six.net", "1", "2", "6"}));
    QVERIFY(pressUntilFocused(Qt::Key_Tab, button).endsWith(button));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QVERIFY(world_->messages.messages().isEmpty());
    QVERIFY(!world_->navigator.isLoaded(page_));
    QCOMPARE(world_->state->NumPatterns, patterns);
    QCOMPARE(world_->state->NumHidden, 3);
}

QTEST_MAIN(tst_Generalize)
#include "tst_generalize.moc"
