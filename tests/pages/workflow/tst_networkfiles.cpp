// Repeating a run and saving and opening networks through the pages: the
// seed shown and typed, going back to the starting weights, saving from the
// post-training page, and opening a saved network (with its pattern file,
// moved or changed) so that training goes on as if it had never stopped.
// Whatever is refused changes nothing.

#include "LoadFile.h"
#include "MemoryLimit.h"
#include "Multilayer.h"
#include "NetworkFile.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "TestMultilayer.h"
#include "TextDisplay.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

namespace {

constexpr int RunTimeout = 60000;

// What a run leaves that the same seed must give again, bit for bit.
struct Outcome {
    Array2D<double> InputHidden, HiddenOutput;
    // Hidden thresholds come first, then the output ones. History is flat, an epoch followed by
    // its SSE for each entry, so History[0] and History[1] both come from entry 1.
    std::vector<double> Thresholds, History;
    std::int32_t Epochs = 0;
    RandomPosition Position;
    // Compares the doubles in the vectors exactly, with no tolerance, and vectors of different
    // length are unequal. One history entry too many or one rounding difference is enough to fail
    // a test.
    bool operator==(const Outcome&) const = default;
};

// Takes a snapshot, so that a test can go on training the same state and compare afterwards. The
// generator's position belongs to it: two runs with equal weights but a different number of random
// draws would part ways later.
Outcome OutcomeOf(const NetworkState& state)
{
    // The braces follow the order of the members. The two empty ones are Thresholds and History,
    // which the loops below fill.
    Outcome outcome{state.InputHiddenWeights, state.HiddenOutputWeights, {}, {},
                    state.EpochCount,         state.Random.Position()};
    // Units are numbered from 1, so element 0 is left out. With no units yet the loop does
    // nothing.
    for (std::size_t n = 1; n < state.HiddenUnits.size(); ++n)
        outcome.Thresholds.push_back(state.HiddenUnits[n].Threshold);
    for (std::size_t n = 1; n < state.OutputUnits.size(); ++n)
        outcome.Thresholds.push_back(state.OutputUnits[n].Threshold);
    // Entry SSEHistoryCount is itself in use, hence the <=. Whatever lies beyond the count is
    // leftover storage and must not affect the comparison.
    for (int n = 1; n <= state.SSEHistoryCount; ++n) {
        outcome.History.push_back(state.SSEHistory[n].Epoch);
        outcome.History.push_back(state.SSEHistory[n].SSE);
    }
    return outcome;
}

}   // namespace

// Each test drives the pages as a user would, by typing into controls and clicking buttons, then
// checks the network state, the messages shown and the loaded pages. Most tests take an Outcome at
// one point and compare it with a later one, either to show that a run was repeated exactly or
// that a refusal left everything alone. Qt Test calls init() and cleanup() around every test and
// every data row, so none of them sees the files, pages or weights of another.
class tst_NetworkFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSeedRepeatsARun();
    void aClockRunIsRepeatedByTheSeedItShows();
    void textThatIsNoSeedIsRefused_data();
    void textThatIsNoSeedIsRefused();
    void resetAndContinueRepeatsTheRun();
    void nothingToResetBeforeAStart();
    void openingASavedNetworkGoesOnAsIfUnbroken();
    void openNetworkOnTheLoadPageAsksForAFile();
    void aDamagedNetworkChangesNothing();
    void aMovedPatternFileIsAskedFor();
    void changedPatternsNeedTheUsersYes_data();
    void changedPatternsNeedTheUsersYes();
    void patternsOfAnotherShapeAreRefused();
    void aFailedAllocationShowsTheOutOfMemoryForm();
    void aFailedSaveSaysWhy();

private:
    Multilayer* openSetup(PageWorld& world);
    void train(Multilayer* setup, const QString& button, const QString& epochs);
    TestMultilayer* testRecall(PageWorld& world, Multilayer* setup);
    QString saveFromPostTraining(PageWorld& world, Multilayer* setup, const QString& name);
    QString setupText(const QString& name) const { return requireControl<QLabel>(setup_, name)->text(); }

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
    // Not owned here; init() sets it anew for each test.
    Multilayer* setup_ = nullptr;
};

// Numbers are typed and compared as text such as "0.07", so the decimal point must not depend on
// the machine's locale.
void tst_NetworkFiles::initTestCase() { QLocale::setDefault(QLocale::c()); }

// The directory must come first, because openSetup() reads xor.net from it.
void tst_NetworkFiles::init()
{
    directory_ = std::make_unique<PatternFileDirectory>();
    world_ = std::make_unique<PageWorld>();
    setup_ = openSetup(*world_);
}

// Undoes init() in reverse, so the directory outlives the world whose state holds a path into it.
void tst_NetworkFiles::cleanup()
{
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

// Reads the pattern file straight into the state, without going through the load page, then shows
// the setup page. The file name, path and FreshStart flag are therefore set by hand, before the
// page is loaded.
Multilayer* tst_NetworkFiles::openSetup(PageWorld& world)
{
    NetworkState& state = *world.state;
    const QString path = directory_->filePath("xor.net");
    // A result that tests true is an error. QVERIFY cannot be used here, since it returns without
    // a value and this function must return a page, so a failure ends the whole program.
    if (auto error = ReadPatternFile(state, QFile::encodeName(path).toStdString()))
        qFatal("%s", error->Message.c_str());
    state.PatternFileName = "xor.net";
    state.PatternFilePath = QFile::encodeName(path).toStdString();
    state.FreshStart = true;
    Multilayer* setup = world.loadAndShow<Multilayer>();
    // openingASavedNetworkGoesOnAsIfUnbroken() looks for this 7 again in the session that opens
    // the saved file.
    requireControl<QLineEdit>(setup, "PrintSweepsBox")->setText("7");
    requireControl<QLineEdit>(setup, "HiddenUnitsBox")->setText("3");
    requireControl<QCheckBox>(setup, "Check1", 1)->setChecked(false);
    return setup;
}

// Clicks the given button and keeps the event loop going until the run is over. The epochs are
// those of this run alone: "40" and then "30" with Continue end at epoch 70. A timeout fails the
// test but returns only from this function, so the caller still carries on.
void tst_NetworkFiles::train(Multilayer* setup, const QString& button, const QString& epochs)
{
    requireControl<QLineEdit>(setup, "SweepsBox")->setText(epochs);
    clickOn(requireControl<QPushButton>(setup, button));
    QTRY_VERIFY_WITH_TIMEOUT(!setup->trainingRunning(), RunTimeout);
}

TestMultilayer* tst_NetworkFiles::testRecall(PageWorld& world, Multilayer* setup)
{
    clickOn(requireControl<QPushButton>(setup, "TestRecall"));
    // Null if the click did not lead to the post-training page.
    return qobject_cast<TestMultilayer*>(world.navigator.activePage());
}

// Trains 40 epochs from seed 21 and saves the network from the post-training page.
QString tst_NetworkFiles::saveFromPostTraining(PageWorld& world, Multilayer* setup, const QString& name)
{
    requireControl<QLineEdit>(setup, "RepeatSeedBox")->setText("21");
    train(setup, "RepeatRun", "40");
    TestMultilayer* post = testRecall(world, setup);
    const QString path = directory_->filePath(name);
    // The answer is queued before the click that asks for it. With nothing queued the request
    // counts as cancelled, which other tests rely on.
    world.files.chooseFiles({path});
    clickOn(requireControl<QPushButton>(post, "SaveNetwork"));
    // Returned whether or not the save worked, as aFailedSaveSaysWhy() needs. The post-training
    // page is left open.
    return path;
}

void tst_NetworkFiles::aSeedRepeatsARun()
{
    NetworkState& state = *world_->state;
    // Spaces around the seed are accepted, unlike the one inside "12 34" in the refused texts.
    requireControl<QLineEdit>(setup_, "RepeatSeedBox")->setText(" 12345 ");
    train(setup_, "RepeatRun", "60");
    QCOMPARE(state.Random.RunSeed(), 12345u);
    QCOMPARE(setupText("SeedLabel"), QStringLiteral("Seed: 12345"));
    const Outcome first = OutcomeOf(state);
    QCOMPARE(first.Epochs, 60);

    // No reset in between: the second run must start over by itself. Had it gone on from the
    // first, it would end at epoch 120 instead of 60.
    train(setup_, "RepeatRun", "60");
    QVERIFY(OutcomeOf(state) == first);
    TestMultilayer* post = testRecall(*world_, setup_);
    QCOMPARE(requireControl<QLabel>(post, "SeedLabel")->text(), QStringLiteral("Seed: 12345"));
    post->unload();

    // The neighbouring seed must give other weights; otherwise the match above would prove nothing
    // about the seed.
    requireControl<QLineEdit>(setup_, "RepeatSeedBox")->setText("12346");
    train(setup_, "RepeatRun", "60");
    QVERIFY(!(OutcomeOf(state).InputHidden == first.InputHidden));
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_NetworkFiles::aClockRunIsRepeatedByTheSeedItShows()
{
    QCOMPARE(setupText("SeedLabel"), QStringLiteral("Seed: none yet"));
    train(setup_, "StartTraining", "50");
    const Outcome first = OutcomeOf(*world_->state);
    const QString shown = setupText("SeedLabel");
    QVERIFY(shown.startsWith("Seed: "));
    // "Seed: " is six characters long, so "Seed: 12345" leaves "12345".
    requireControl<QLineEdit>(setup_, "RepeatSeedBox")->setText(shown.mid(6));
    train(setup_, "RepeatRun", "50");
    QVERIFY(OutcomeOf(*world_->state) == first);
    QCOMPARE(setupText("SeedLabel"), shown);
}

void tst_NetworkFiles::textThatIsNoSeedIsRefused_data()
{
    // 4294967296 is one more than the largest seed. "1e3" and "1.5" are numbers, but not written
    // with digits alone.
    QTest::addColumn<QString>("typed");
    for (const char* typed : {"", "seven", "-3", "4294967296", "1.5", "1e3", "12 34"})
        QTest::newRow(typed) << typed;
}

void tst_NetworkFiles::textThatIsNoSeedIsRefused()
{
    QFETCH(QString, typed);
    NetworkState& state = *world_->state;
    // A finished run with seed 3 comes first, so that there are weights, a history and a shown
    // seed that a refusal could spoil.
    requireControl<QLineEdit>(setup_, "RepeatSeedBox")->setText("3");
    train(setup_, "RepeatRun", "20");
    const Outcome before = OutcomeOf(state);

    requireControl<QLineEdit>(setup_, "RepeatSeedBox")->setText(typed);
    // Clicked directly rather than through train(), because no run may start at all.
    clickOn(requireControl<QPushButton>(setup_, "RepeatRun"));
    QVERIFY(!setup_->trainingRunning());
    QCOMPARE(world_->messages.messages().size(), 1);
    const Message shown = world_->messages.messages().first();
    QCOMPARE(shown.title, QStringLiteral("Repeat A Run"));
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    QCOMPARE(shown.text,
             QStringLiteral("A seed is a whole number from 0 to 4294967295, written with the digits 0 "
                            "to 9 only.\r\"%1\" is not one.")
                 .arg(typed));
    QVERIFY(OutcomeOf(state) == before);
    QCOMPARE(setupText("SeedLabel"), QStringLiteral("Seed: 3"));
    // The refused text stays in the box for the user to correct.
    QCOMPARE(requireControl<QLineEdit>(setup_, "RepeatSeedBox")->text(), typed);
}

void tst_NetworkFiles::resetAndContinueRepeatsTheRun()
{
    NetworkState& state = *world_->state;
    requireControl<QLineEdit>(setup_, "RepeatSeedBox")->setText("808");
    train(setup_, "RepeatRun", "45");
    const Outcome first = OutcomeOf(state);
    // Twenty more epochs at another learning rate take the network well away from where the first
    // run ended.
    requireControl<QLineEdit>(setup_, "LRateBox")->setText("3");
    train(setup_, "Continue", "20");

    clickOn(requireControl<QPushButton>(setup_, "ResetStartWeights"));
    QVERIFY(world_->messages.messages().isEmpty());
    QCOMPARE(requireControl<TextDisplay>(setup_, "Picture1", 1)->text(), QStringLiteral("Epochs: 0"));
    QCOMPARE(state.SSEHistoryCount, 1);
    // History[1] is the SSE of the first run's first entry, so the reset must bring back the very
    // same starting error.
    QCOMPARE(state.SSEHistory[1].SSE, first.History[1]);
    QVERIFY(requireControl<QPushButton>(setup_, "Continue")->isVisible());

    // The rate has to be back at the first run's value, or the same 45 epochs would lead
    // elsewhere. The comparison covers the generator's position too, so the reset must rewind that
    // as well as the weights.
    requireControl<QLineEdit>(setup_, "LRateBox")->setText("0.50");
    train(setup_, "Continue", "45");
    QVERIFY(OutcomeOf(state) == first);
}

void tst_NetworkFiles::nothingToResetBeforeAStart()
{
    // No run has taken place, so the click may only explain itself: one message, the state as it
    // was and Continue still hidden.
    const Outcome before = OutcomeOf(*world_->state);
    clickOn(requireControl<QPushButton>(setup_, "ResetStartWeights"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QCOMPARE(world_->messages.messages().first().title, QStringLiteral("Reset To The Same Starting Weights"));
    QVERIFY(OutcomeOf(*world_->state) == before);
    QVERIFY(!requireControl<QPushButton>(setup_, "Continue")->isVisible());
}

// Save after 40 epochs, then 30 more in this session; another session opens
// the file and trains the same 30: every bit the same, the generator too.
void tst_NetworkFiles::openingASavedNetworkGoesOnAsIfUnbroken()
{
    // These settings are checked again on the setup page of the second session, to show that they
    // travel with the file.
    requireControl<QRadioButton>(setup_, "OptionDelta", 3)->click();   // Hybrid2
    requireControl<QRadioButton>(setup_, "ConnectionYes")->click();
    requireControl<QLineEdit>(setup_, "MinErrorBox")->setText("0.07");
    requireControl<QLineEdit>(setup_, "LRateBox")->setText("0.7");
    const QString path = saveFromPostTraining(*world_, setup_, "xor.tolnet");
    QVERIFY(QFile::exists(path));
    auto* post = qobject_cast<TestMultilayer*>(world_->navigator.activePage());
    QCOMPARE(requireControl<QLabel>(post, "FeedBackLabel")->text(), "The network is saved as " + path);
    QCOMPARE(world_->files.asked().value(0).first, QStringLiteral("Save Network"));
    QCOMPARE(world_->files.asked().value(0).second, directory_->filePath("xor.tolnet"));
    post->unload();
    // The file already holds epoch 40; this takes the first session on to epoch 70, the result
    // that the second one must reach.
    train(setup_, "Continue", "30");
    const Outcome unbroken = OutcomeOf(*world_->state);

    // A second world with its own state and pages. The only things it shares with the first are
    // the files on disk.
    PageWorld later;
    later.routes.openSavedNetwork(path);
    // value(0) gives an empty message when the list is empty, as it is when all goes well.
    QVERIFY2(later.messages.messages().isEmpty(), qPrintable(later.messages.messages().value(0).text));
    auto* opened = qobject_cast<TestMultilayer*>(later.navigator.activePage());
    QVERIFY(opened != nullptr);
    QCOMPARE(requireControl<QLabel>(opened, "SeedLabel")->text(), QStringLiteral("Seed: 21"));
    auto* setup = later.navigator.loadedPage<Multilayer>();
    QVERIFY(setup != nullptr);
    QVERIFY(requireControl<QRadioButton>(setup, "OptionDelta", 3)->isChecked());
    QVERIFY(requireControl<QRadioButton>(setup, "ConnectionYes")->isChecked());
    QCOMPARE(requireControl<QLineEdit>(setup, "MinErrorBox")->text(), QStringLiteral("0.07"));
    QCOMPARE(requireControl<QLineEdit>(setup, "LRateBox")->text(), QStringLiteral("0.7"));
    QCOMPARE(requireControl<QLineEdit>(setup, "PrintSweepsBox")->text(), QStringLiteral("7"));
    QCOMPARE(requireControl<QLabel>(setup, "FileLabel")->text(), QStringLiteral("Training: xor.net"));
    QCOMPARE(later.state->EpochCount, 40);

    auto* goOn = requireControl<QListWidget>(opened, "ContinueList");
    goOn->setCurrentRow(1);   // "Keep Current Weights And Continue Training"
    // Item views get their mouse events through the viewport, and visualItemRect() is in the
    // viewport's coordinates.
    QTest::mouseDClick(goOn->viewport(), Qt::LeftButton, {}, goOn->visualItemRect(goOn->item(1)).center());
    QCOMPARE(later.navigator.activePage(), setup);
    QCOMPARE(requireControl<TextDisplay>(setup, "Picture1", 1)->text(), QStringLiteral("Epochs: 40"));
    train(setup, "Continue", "30");
    QVERIFY(OutcomeOf(*later.state) == unbroken);
}

void tst_NetworkFiles::openNetworkOnTheLoadPageAsksForAFile()
{
    // Leaves the load page as the one in front, which is where the cancelled request must leave
    // the user.
    setup_->unload();
    auto* load = world_->loadAndShow<LoadFile>();
    clickOn(requireControl<QPushButton>(load, "OpenNetwork"));   // cancelled: nothing happens
    QCOMPARE(world_->files.asked().size(), 1);
    QCOMPARE(world_->files.asked().first().first, QStringLiteral("Open Network"));
    QCOMPARE(world_->navigator.activePage(), load);
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_NetworkFiles::aDamagedNetworkChangesNothing()
{
    const QString path = saveFromPostTraining(*world_, setup_, "xor.tolnet");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Half the file is still there, so it opens normally and the loss shows only while it is being
    // read.
    file.resize(file.size() / 2);
    file.close();
    const Outcome before = OutcomeOf(*world_->state);
    const std::vector<Page*> pages = world_->navigator.loadedPages();

    world_->routes.openSavedNetwork(path);
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.contains("ends early"));
    QVERIFY(OutcomeOf(*world_->state) == before);
    // Compares the page pointers, so a page closed and replaced by another of its kind would
    // normally be noticed too.
    QVERIFY(world_->navigator.loadedPages() == pages);
}

void tst_NetworkFiles::aMovedPatternFileIsAskedFor()
{
    const QString path = saveFromPostTraining(*world_, setup_, "xor.tolnet");
    QDir().mkdir(directory_->filePath("moved"));
    const QString moved = directory_->filePath("moved/exclusive-or.net");
    QVERIFY(QFile::rename(directory_->filePath("xor.net"), moved));

    // A fresh world has no pages, so a count of 0 after the cancelled search shows that nothing
    // was opened halfway.
    PageWorld later;
    later.routes.openSavedNetwork(path);   // the user cancels the search
    QCOMPARE(later.messages.messages().size(), 1);
    QVERIFY(later.messages.messages().first().text.contains("is no longer at"));
    QCOMPARE(later.files.asked().value(0).first, QStringLiteral("Find The Pattern File"));
    QCOMPARE(later.navigator.loadedCount(), 0);

    later.files.chooseFiles({moved});
    later.routes.openSavedNetwork(path);
    QVERIFY(qobject_cast<TestMultilayer*>(later.navigator.activePage()) != nullptr);
    // The state takes the name of the file that was found, not the one stored when saving. The
    // patterns themselves are unchanged, so training stands at epoch 40.
    QCOMPARE(later.state->PatternFileName, std::string("exclusive-or.net"));
    QCOMPARE(later.state->EpochCount, 40);
}

void tst_NetworkFiles::changedPatternsNeedTheUsersYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void tst_NetworkFiles::changedPatternsNeedTheUsersYes()
{
    QFETCH(bool, yes);
    const QString path = saveFromPostTraining(*world_, setup_, "xor.tolnet");
    // The shape stays at 1 output, 2 inputs and 4 patterns, but the desired outputs become 1 0 0
    // 1, the opposite of exclusive or. Only the values differ, which is why the user is asked
    // rather than refused.
    writeFile(directory_->path(), "xor.net", "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n1\n0\n0\n1\n");
    const Outcome before = OutcomeOf(*world_->state);
    const std::vector<Page*> pages = world_->navigator.loadedPages();

    world_->messages.queueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
    world_->routes.openSavedNetwork(path);
    QCOMPARE(world_->messages.messages().size(), 1);
    QCOMPARE(world_->messages.messages().first().buttons, MessageButtons::YesNo);
    QVERIFY(world_->messages.messages().first().text.contains("its patterns are not the same"));
    if (!yes) {
        QVERIFY(OutcomeOf(*world_->state) == before);
        QVERIFY(world_->navigator.loadedPages() == pages);
        return;
    }
    destroyUnloadedPages();
    // After a yes the trained weights are kept, but the epochs count from 0 again, since the 40
    // already run belonged to other patterns. The first desired output, now 1, shows that the
    // changed file was read.
    QCOMPARE(world_->state->EpochCount, 0);
    QCOMPARE(world_->state->DesiredOutputs(1, 1), 1.0);
    QVERIFY(world_->state->InputHiddenWeights == before.InputHidden);
}

void tst_NetworkFiles::patternsOfAnotherShapeAreRefused()
{
    const QString path = saveFromPostTraining(*world_, setup_, "xor.tolnet");
    // One pattern with 3 inputs, where the network has 2. The weights cannot fit, so there is no
    // question to answer, just a refusal.
    writeFile(directory_->path(), "xor.net", "1 2 3 1\n0 0 0\n1\n");
    const Outcome before = OutcomeOf(*world_->state);
    world_->routes.openSavedNetwork(path);
    QCOMPARE(world_->messages.messages().size(), 1);
    QCOMPARE(
        world_->messages.messages().first().text,
        QStringLiteral("xor.net has 1 outputs and 3 inputs, but the network has 1 outputs and 2 inputs.\r"
                       "The network was not opened."));
    QVERIFY(OutcomeOf(*world_->state) == before);
}

// The costing believes there is plenty, the process's limit says otherwise:
// an allocation that fails while the saved network's pattern file is read gets
// the program's out-of-memory form, as on the load page, and nothing changes.
// Run in a child process whose address space is limited.
void tst_NetworkFiles::aFailedAllocationShowsTheOutOfMemoryForm()
{
    if (!test::FailedAllocationsThrow()) QSKIP("AddressSanitizer ends the process on a failed allocation");
    const QString path = saveFromPostTraining(*world_, setup_, "xor.tolnet");
    // 1 output, 1,000 inputs, 16,000 patterns: 128 MB of values from 32 MB of
    // text, far beyond the few megabytes the child may add to what it has
    // (however much of that the allocator happens to hold free).
    QByteArray large = "1 0 1000 16000\n";
    // One value to a line: 1,000 inputs and 1 output for each of the 16,000 patterns, at two bytes
    // a line.
    large += QByteArray("0\n").repeated(16000 * 1001);
    writeFile(directory_->path(), QStringLiteral("xor.net"), large);
    // Reports 64 GB free, so that any check made beforehand passes and the failure comes from the
    // allocation itself.
    world_->routes.useAvailableMemory([] { return std::uint64_t(64) << 30; });
    world_->messages.clear();
    const Outcome before = OutcomeOf(*world_->state);
    const std::vector<Page*> pages = world_->navigator.loadedPages();

    // The child may add 4 MB. It reports back as text, where empty means success, because a failed
    // QVERIFY there would not reach this process. Every return is a std::string, since a lambda
    // without a stated return type needs them all alike.
    const std::string outcome = test::RunUnderMemoryLimit(4u << 20, [&] {
        world_->routes.openSavedNetwork(path);
        if (std::string shown = notTheOutOfMemoryForm(*world_); !shown.empty()) return shown;
        if (!(OutcomeOf(*world_->state) == before) || world_->navigator.loadedPages() != pages)
            return std::string("the network or the pages changed");
        return std::string();
    });

    QCOMPARE(QString::fromStdString(outcome), QString());
}

void tst_NetworkFiles::aFailedSaveSaysWhy()
{
    // The folder is not created beforehand, so the save has to fail, name the reason and leave no
    // file behind.
    const QString path = saveFromPostTraining(*world_, setup_, "missing folder/xor.tolnet");
    QVERIFY(!QFile::exists(path));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.startsWith("The network could not be saved as"));
    QVERIFY(world_->messages.messages().first().text.contains("does not exist"));
}

// The class is declared in this source file, so the moc output has to be included here for its
// slots to be found.
QTEST_MAIN(tst_NetworkFiles)
#include "tst_networkfiles.moc"
