// The setup page: its controls and defaults, what each choice writes into the
// state, the sliders and spin buttons, and what every activation redraws.

#include "BiasStart.h"
#include "ControlNames.h"
#include "MemoryBudget.h"
#include "Multilayer.h"
#include "PageFrame.h"
#include "PageTestSupport.h"
#include "SpinButtons.h"
#include "StatusBoxes.h"
#include "TextDisplay.h"
#include "WeightStart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace tolvane;
using namespace pagetest;

namespace {

// The settings the page's choices write.
struct Settings {
    // The order of the members is the order of the brace lists in of() and in the test rows.
    // Swapping two neighbours of the same type, such as the two weight limits, would still compile
    // and silently exchange their values.
    std::string NetworkType;
    double LearningRate = 0;
    double MinStartWeight = 0;
    double MaxStartWeight = 0;
    std::string WeightSign;
    double MinStartBias = 0;
    double MaxStartBias = 0;
    std::string BiasSign;
    bool RandomizeOrder = false;
    bool FreezeThresholds = false;

    // The numbers are compared exactly, without a tolerance. That works because the expected
    // values are the same literals that the page is to store, such as 0.01, and not results of a
    // calculation.
    bool operator==(const Settings&) const = default;

    // A copy of the ten settings, cut loose from the state, so it can be kept and compared after
    // the page has changed the state.
    static Settings of(const NetworkState& state)
    {
        return {state.NetworkType,    state.LearningRate,    state.MinStartWeight, state.MaxStartWeight,
                state.WeightSign,     state.MinStartBias,    state.MaxStartBias,   state.BiasSign,
                state.RandomizeOrder, state.FreezeThresholds};
    }

    // This writes behind the page's back: the counts, the layers and FreshStart stay as they are,
    // and no control is told. A test that needs the values to last calls it after loading, since a
    // fresh load puts the defaults back.
    void writeTo(NetworkState& state) const
    {
        state.NetworkType = NetworkType;
        state.LearningRate = LearningRate;
        state.MinStartWeight = MinStartWeight;
        state.MaxStartWeight = MaxStartWeight;
        state.WeightSign = WeightSign;
        state.MinStartBias = MinStartBias;
        state.MaxStartBias = MaxStartBias;
        state.BiasSign = BiasSign;
        state.RandomizeOrder = RandomizeOrder;
        state.FreezeThresholds = FreezeThresholds;
    }
};

// No setting at its default, so that any change shows.
Settings unusualSettings() { return {"Hybrid2", 0.77, 0.2, 0.9, "Neg", 0.3, 0.6, "Pos", false, true}; }

// The settings come in by value, so the caller's own stay as they were and the edited copy is
// returned. A row can thus state its expected result as the starting point plus the one thing that
// changes.
template <typename Change>
Settings changed(Settings settings, Change change)
{
    change(settings);
    return settings;
}

}   // namespace

// Test columns store their values as variants, which needs the type registered. The macro has to
// stand outside any namespace and ahead of the first column of this type.
Q_DECLARE_METATYPE(Settings)

namespace QTest {
// QCOMPARE finds this specialisation when a comparison fails and prints both sides with it.
// Without it the failure would not show the differing values.
template <>
char* toString(const Settings& s)
{
    // Each arg() call fills the lowest-numbered marker left, so the calls must keep to the order 1
    // to 10. The result is a qstrdup() copy because the test library frees it with delete[].
    return qstrdup(QStringLiteral("{%1, %2, weights %3..%4 %5, thresholds %6..%7 %8, random %9, freeze %10}")
                       .arg(QString::fromStdString(s.NetworkType))
                       .arg(s.LearningRate)
                       .arg(s.MinStartWeight)
                       .arg(s.MaxStartWeight)
                       .arg(QString::fromStdString(s.WeightSign))
                       .arg(s.MinStartBias)
                       .arg(s.MaxStartBias)
                       .arg(QString::fromStdString(s.BiasSign))
                       .arg(s.RandomizeOrder)
                       .arg(s.FreezeThresholds)
                       .toUtf8()
                       .constData());
}
}   // namespace QTest

// init() prepares only the state, and each test loads the page itself. That leaves room to alter
// the state first, which matters because a load with FreshStart set replaces settings and layers,
// while one without it keeps the network.
class tst_Multilayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captions_data();
    void captions();
    void freshLoadAppliesTheDefaults();
    void freshLoadDimensionsTheLayers();
    void loadWithoutFreshStartKeepsTheNetwork();
    void networkTooLargeForTheMemoryIsRefused();
    void aReturnKeepsTheChoicesAndANewLoadRestoresThem();
    void labelsShowTheStartSettingsOnActivation_data();
    void labelsShowTheStartSettingsOnActivation();
    void statusBoxesOnActivation_data();
    void statusBoxesOnActivation();
    void fileNameOnLoadAndActivation();
    void optionEffects_data();
    void optionEffects();
    void userDefinedStartsOpenTheirPage_data();
    void userDefinedStartsOpenTheirPage();
    void sliderWritesItsBox_data();
    void sliderWritesItsBox();
    void slidersFollowTheKeys();
    void networkTypeLeavesTheSliderAlone();
    void typingDoesNotMoveTheSliders();
    void spinButtons_data();
    void spinButtons();
    void trainingButtonsAreShownOnlyAsDesigned();
    void exitEndsTheProgram();
    void scrollStepIsTenPixels();
    void numberTextsUseTheSystemSeparators();

private:
    Multilayer* loadPage();
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        return requireControl<T>(page_, name);
    }
    // It reads labels, buttons and edit boxes alike, so one call serves for a caption and for a
    // typed number.
    QString text(const QString& name) const { return captionOf(control(name)); }
    // The tests use boxes 1 to 5: epochs, total squared error, a box that stays empty, hits and
    // misses.
    TextDisplay* statusBox(int index) const { return control<TextDisplay>(indexedName("Picture1", index)); }

    std::unique_ptr<PageWorld> world_;
    // A plain pointer, which does not turn null when its page is destroyed. After an unload it
    // must not be used until loadPage() has set it again.
    Multilayer* page_ = nullptr;
};

// The expected texts are written with a decimal point and grouping commas. The test of the system
// separators changes this default and has to put it back.
void tst_Multilayer::initTestCase() { QLocale::setDefault(QLocale::c()); }

// The exclusive-or problem as the load page leaves it: 1 output, 3 hidden
// (as if the file suggested 3), 2 inputs, 4 patterns.
void tst_Multilayer::init()
{
    world_ = std::make_unique<PageWorld>();
    NetworkState& state = *world_->state;
    state.NumOutputs = 1;
    state.NumHidden = 3;
    state.NumInputs = 2;
    state.NumPatterns = 4;
    // One target for each output of each pattern: 4 patterns times 1 output.
    state.NumTargets = 4;
    state.PatternFileName = "xor.net";
    // The flag marks a new problem. With it a load applies the default choices and builds the
    // layers from the counts above; tests of a kept network clear it.
    state.FreshStart = true;
    // The page of the test before was destroyed in cleanup(), so its address is dropped here.
    page_ = nullptr;
}

void tst_Multilayer::cleanup()
{
    // The world goes first; the page objects that were unloaded but not yet destroyed follow, so
    // none of them reaches the next test.
    world_.reset();
    destroyUnloadedPages();
}

Multilayer* tst_Multilayer::loadPage()
{
    // The state is read during this call, so whatever a test wants the load to see must be in
    // place before it.
    page_ = world_->loadAndShow<Multilayer>();
    return page_;
}

void tst_Multilayer::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    // The first text of each pair is the control's name and also names the row, so a failure
    // points at the control. The second is compared character by character, spacing included.
    const QList<std::pair<const char*, const char*>> captions{
        {"Label1", "Heskel Multilayer Perceptron Program"},
        {"Frame1", "Choose Processing Unit Types"},
        {"OptionDelta(0)", "All Value Units"},
        {"OptionDelta(1)", "All Sigmoid Units"},
        {"OptionDelta(2)", "Outputs - Value; Hidden - Sigmoid"},
        {"OptionDelta(3)", "Outputs - Sigmoid; Hidden -Value"},
        {"HiddenUnitFrame", "Number of Hidden Units"},
        {"Label2", "Direct Connection Between Input and Output?"},
        {"ConnectionYes", "Yes"},
        {"ConnectionNo", "No"},
        {"RateLabel", "Choose A Learning Rate"},
        {"Frame6", "Choose Starting Weights"},
        {"OptionDefaultWts", "Default Starts For Weights"},
        {"OptionNoDefaultWts", "User Defined Starts For Weights"},
        {"Frame5", "Choose Starting Thresholds"},
        {"OptionDefaultBias", "Default Starts For Thresholds"},
        {"OptionNoDefaultBias", "User Defined Starts For Thresholds"},
        {"Frame4", "Train Output Unit Thresholds?"},
        {"OptionFreeze", "Hold Thresholds Constant"},
        {"OptionNoFreeze", "Train Thresholds During Learning"},
        {"Frame3", "Choose Order Of Patterns"},
        {"OptionRandom", "Randomize Patterns Each Epoch"},
        {"OptionNotRandom", "Do Not Randomize Pattern Order"},
        {"ConvergenceFrame", "Choose Method(s) For Ending Training"},
        {"Check1(0)", "End After A Maximum Number Of Training Epochs"},
        {"Check1(1)", "End When There Are All \"Hits\" And No \"Misses\""},
        {"MaxSweepsLabel", "Choose The Maximum Number Of Epochs"},
        {"PrintSweepsLabel", "Choose # Of Epochs Between Printouts Of Training Information"},
        {"MinErrorLabel", "Set The Minimum Level Of Squared Error To Define A \"Hit\""},
        {"WeightTitle", "Current Weight Settings"},
        {"BiasTitle", "Current Threshold Settings"},
        {"StartTraining", "Start Training"},
        {"Continue", "Continue Training"},
        {"TestRecall", "Test Recall"},
        {"Command2", "Exit"},
    };
    for (const auto& [name, caption] : captions) QTest::newRow(name) << QString(name) << QString(caption);
}

void tst_Multilayer::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    loadPage();

    QCOMPARE(text(name), caption);
    QCOMPARE(page_->windowTitle(),
             QStringLiteral("Multilayer Perceptron Setup Page -- Heskel Neural Network Code"));
}

void tst_Multilayer::freshLoadAppliesTheDefaults()
{
    // The state starts away from the defaults, so the load has to bring nine of the settings back,
    // for example Hybrid2 to IntDev. The rate alone is the same 0.5 before and after.
    unusualSettings().writeTo(*world_->state);
    world_->state->LearningRate = 0.5;

    loadPage();

    QCOMPARE(Settings::of(*world_->state),
             (Settings{"IntDev", 0.5, 0, 0.1, "Both", 0, 0, "Both", true, false}));
    // Index 1 is the button for all sigmoid units, which goes with the type IntDev expected above.
    for (int index = 0; index < 4; ++index)
        QCOMPARE(control<QRadioButton>(indexedName("OptionDelta", index))->isChecked(), index == 1);
    // One button of each pair is on, but both check boxes are: the two ways of ending a training
    // run can be combined.
    for (const char* selected : {"ConnectionNo", "OptionDefaultWts", "OptionDefaultBias", "OptionNoFreeze",
                                 "OptionRandom", "Check1(0)", "Check1(1)"})
        QVERIFY2(control<QAbstractButton>(selected)->isChecked(), selected);
    for (const char* notSelected :
         {"ConnectionYes", "OptionNoDefaultWts", "OptionNoDefaultBias", "OptionFreeze", "OptionNotRandom"})
        QVERIFY2(!control<QAbstractButton>(notSelected)->isChecked(), notSelected);
    // The hidden count comes from the state, where init() put 3. The other boxes show fixed
    // defaults.
    QCOMPARE(text("HiddenUnitsBox"), QStringLiteral("3"));
    QCOMPARE(text("LRateBox"), QStringLiteral("0.50"));
    QCOMPARE(text("MinErrorBox"), QStringLiteral("0.01"));
    QCOMPARE(text("SweepsBox"), QStringLiteral("1000"));
    QCOMPARE(text("PrintSweepsBox"), QStringLiteral("100"));
    // The sliders count in hundredths: 50 stands for 0.50 and 1 for 0.01. Their upper ends of 200
    // and 100 therefore mean a rate of 2 and an error of 1.
    QCOMPARE(control<QSlider>("LRateSlider")->value(), 50);
    QCOMPARE(control<QSlider>("MinErrorSlider")->value(), 1);
    QCOMPARE(control<QSlider>("LRateSlider")->maximum(), 200);
    QCOMPARE(control<QSlider>("MinErrorSlider")->maximum(), 100);
    QVERIFY(control("EpochProgress")->isHidden());
}

namespace {

// A network of an earlier problem: 7 hidden units and 5-7 weights, with one
// activity and one weight set.
void giveAnEarlierNetwork(NetworkState& state)
{
    // The activity and the weight are markers. Both lie at indexes that also exist in the smaller
    // network of init(), so they tell a rebuilt network from one that was merely resized.
    DimensionLayer(state.HiddenUnits, 7);
    state.HiddenUnits[2].Activity = 0.5;
    state.InputHiddenWeights.Dimension(5, 7);
    state.InputHiddenWeights(1, 1) = 0.25;
}

}   // namespace

void tst_Multilayer::freshLoadDimensionsTheLayers()
{
    NetworkState& state = *world_->state;
    giveAnEarlierNetwork(state);

    loadPage();

    // Each layer has one entry more than it has units, since the units are counted from 1: 2
    // inputs give 3 entries, 3 hidden units 4 and 1 output 2.
    QCOMPARE(state.InputUnits.size(), std::size_t(3));
    QCOMPARE(state.HiddenUnits.size(), std::size_t(4));
    QCOMPARE(state.OutputUnits.size(), std::size_t(2));
    // The marker was 0.5, so the zero shows that the layer was cleared as well as given its new
    // size.
    QCOMPARE(state.HiddenUnits[2].Activity, 0.0);
    // Rows belong to the sending layer and columns to the receiving one: inputs by hidden units is
    // 2 by 3, and hidden units by outputs is 3 by 1.
    QCOMPARE(state.InputHiddenWeights.LastRow(), 2);
    QCOMPARE(state.InputHiddenWeights.LastColumn(), 3);
    QCOMPARE(state.InputHiddenWeights(1, 1), 0.0);
    QCOMPARE(state.HiddenOutputWeights.LastRow(), 3);
    QCOMPARE(state.HiddenOutputWeights.LastColumn(), 1);
}

// The post-training page may reload the setup page with the current network
// kept in place (FreshStart clear): the layers and weights stay.
void tst_Multilayer::loadWithoutFreshStartKeepsTheNetwork()
{
    NetworkState& state = *world_->state;
    state.FreshStart = false;
    giveAnEarlierNetwork(state);

    loadPage();

    // The earlier layer of 7 units keeps its 8 entries although NumHidden says 3, so the load did
    // not build from the counts.
    QCOMPARE(state.HiddenUnits.size(), std::size_t(8));
    QCOMPARE(state.HiddenUnits[2].Activity, 0.5);
    QCOMPARE(state.InputHiddenWeights(1, 1), 0.25);
}

// With less memory than the new network takes, neither loading the page nor
// "Start Training" builds it: each says how much it needs and how much there
// is, and the network of the problem before stays as it was.
void tst_Multilayer::networkTooLargeForTheMemoryIsRefused()
{
    NetworkState& state = *world_->state;
    giveAnEarlierNetwork(state);
    const NetworkState before = state;
    // 1536 bytes are 1.5 * 1024, which the message words as 1.5 KB.
    world_->routes.useAvailableMemory([] { return std::uint64_t(1536); });
    // The amount needed is worked out by the same functions for 2 inputs, 3 hidden units and 1
    // output, so the test does not fix the size of a unit or a weight.
    const Message refusal{
        QStringLiteral("Building this network needs %1 of memory, but only 1.5 KB is available.")
            .arg(QString::fromStdString(MemoryText(NetworkBytes({2, 3, 1, false})))),
        QStringLiteral("Not Enough Memory"), MessageIcon::Exclamation, MessageButtons::Ok};

    loadPage();
    clickOn(control<QPushButton>("StartTraining"));

    // One refusal comes from the load and one from the button, with the same text. The first
    // leaves the page usable, or the click could not follow.
    QCOMPARE(world_->messages.messages(), (QList<Message>{refusal, refusal}));
    QCOMPARE(state.InputUnits.size(), before.InputUnits.size());
    QCOMPARE(state.HiddenUnits.size(), std::size_t(8));
    QCOMPARE(state.HiddenUnits[2].Activity, 0.5);
    QCOMPARE(state.OutputUnits.size(), before.OutputUnits.size());
    QVERIFY(state.InputHiddenWeights == before.InputHiddenWeights);
    QVERIFY(state.HiddenOutputWeights == before.HiddenOutputWeights);
    QCOMPARE(state.NumHidden, 3);
    // No epoch was run and FreshStart is still set, so the refused start did not use up the fresh
    // problem.
    QCOMPARE(state.EpochCount, 0);
    QVERIFY(state.FreshStart);
}

void tst_Multilayer::aReturnKeepsTheChoicesAndANewLoadRestoresThem()
{
    loadPage();
    // Each choice here differs from the default that a load sets, so a choice that was lost would
    // show in the checks below.
    control<QRadioButton>("OptionDelta(0)")->click();
    control<QRadioButton>("OptionFreeze")->click();
    control<QRadioButton>("OptionNotRandom")->click();
    control<QRadioButton>("ConnectionYes")->click();
    control<QCheckBox>("Check1(1)")->click();
    control<QLineEdit>("SweepsBox")->setText("500");
    control<QLineEdit>("HiddenUnitsBox")->setText("6");
    control<QSlider>("MinErrorSlider")->setValue(20);
    // The snapshot holds what the clicks wrote to the state. The texts typed into the boxes are
    // not part of it and are checked one by one.
    const Settings chosen = Settings::of(*world_->state);
    // With the flag clear, the activation meets a network in use and not a new problem.
    world_->state->FreshStart = false;

    activateAgain(*world_);

    QCOMPARE(Settings::of(*world_->state), chosen);
    QVERIFY(control<QRadioButton>("OptionDelta(0)")->isChecked());
    QVERIFY(control<QRadioButton>("OptionFreeze")->isChecked());
    QVERIFY(control<QRadioButton>("OptionNotRandom")->isChecked());
    QVERIFY(control<QRadioButton>("ConnectionYes")->isChecked());
    QVERIFY(!control<QCheckBox>("Check1(1)")->isChecked());
    QCOMPARE(text("SweepsBox"), QStringLiteral("500"));
    QCOMPARE(text("HiddenUnitsBox"), QStringLiteral("6"));
    // The rate was not typed: choosing all value units wrote 0.01 into the box, and the activation
    // must not bring back 0.50.
    QCOMPARE(text("LRateBox"), QStringLiteral("0.01"));
    QCOMPARE(control<QSlider>("MinErrorSlider")->value(), 20);

    // The order is needed: the old page is unloaded and destroyed, the flag is set, and only then
    // is a new page loaded. Until loadPage() returns, page_ points at an object that is gone.
    page_->unload();
    destroyUnloadedPages();
    world_->state->FreshStart = true;
    loadPage();

    QCOMPARE(world_->state->NetworkType, std::string("IntDev"));
    QVERIFY(world_->state->RandomizeOrder);
    QVERIFY(!world_->state->FreezeThresholds);
    QVERIFY(control<QRadioButton>("OptionDelta(1)")->isChecked());
    QVERIFY(control<QRadioButton>("ConnectionNo")->isChecked());
    QVERIFY(control<QCheckBox>("Check1(1)")->isChecked());
    QCOMPARE(text("SweepsBox"), QStringLiteral("1000"));
    // The 6 typed earlier stayed in the box of the old page. The new page takes its text from the
    // state, which still says 3.
    QCOMPARE(text("HiddenUnitsBox"), QStringLiteral("3"));
    QCOMPARE(text("LRateBox"), QStringLiteral("0.50"));
    QCOMPARE(control<QSlider>("MinErrorSlider")->value(), 1);
}

void tst_Multilayer::labelsShowTheStartSettingsOnActivation_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("labels");   // MaxWt, MinWt, WtSign, MaxBias, MinBias, BiasSign

    // Numbers appear in their shortest form, so a limit of 0 reads "0" and not "0.00" as the
    // status boxes would write it.
    QTest::newRow("defaults") << Settings{"IntDev", 0.5, 0, 0.1, "Both", 0, 0, "Both", true, false}
                              << QStringList{"Maximum Weight = 0.1",  "Minimum Weight = 0",
                                             "Weight Sign = Both",    "Maximum Threshold = 0",
                                             "Minimum Threshold = 0", "Threshold Sign = Both"};
    QTest::newRow("user-defined") << Settings{"IntDev", 0.5, 0.25, 1.5, "Neg", 0.3, 2, "Pos", true, false}
                                  << QStringList{"Maximum Weight = 1.5",    "Minimum Weight = 0.25",
                                                 "Weight Sign = Neg",       "Maximum Threshold = 2",
                                                 "Minimum Threshold = 0.3", "Threshold Sign = Pos"};
    // The range is not held to what a slider could give: a negative minimum is shown as it is, and
    // 1/3 is written with fifteen digits after the point.
    QTest::newRow("typed beyond the sliders")
        << Settings{"IntDev", 0.5, -1, 12.125, "Both", 1.0 / 3, 100, "Both", true, false}
        << QStringList{"Maximum Weight = 12.125",
                       "Minimum Weight = -1",
                       "Weight Sign = Both",
                       "Maximum Threshold = 100",
                       "Minimum Threshold = 0.333333333333333",
                       "Threshold Sign = Both"};
}

// The labels follow the state on every activation, not only on load: this is
// how a start-range page's choice reaches them.
void tst_Multilayer::labelsShowTheStartSettingsOnActivation()
{
    QFETCH(Settings, settings);
    QFETCH(QStringList, labels);
    loadPage();

    settings.writeTo(*world_->state);
    // The state already holds the new settings, yet the label still shows the default. This proves
    // that the activation on the next line does the update.
    QCOMPARE(text("MaxWtLabel"), QStringLiteral("Maximum Weight = 0.1"));
    activateAgain(*world_);

    const QStringList names{"MaxWtLabel",   "MinWtLabel",   "WtSignLabel",
                            "MaxBiasLabel", "MinBiasLabel", "BiasSignLabel"};
    for (int label = 0; label < names.size(); ++label) QCOMPARE(text(names[label]), labels[label]);
}

void tst_Multilayer::statusBoxesOnActivation_data()
{
    QTest::addColumn<bool>("freshStart");
    QTest::addColumn<int>("epochCount");
    QTest::addColumn<double>("totalSSE");
    QTest::addColumn<int>("hitCount");
    QTest::addColumn<int>("numTargets");
    QTest::addColumn<QStringList>("texts");   // boxes 1..5
    QTest::addColumn<QColor>("hitsColour");

    const QColor green(0, 255, 0);
    const QColor red(255, 0, 0);
    // The numbers are those of a finished run, with every target hit, and still the boxes must be
    // empty: FreshStart decides before any count is looked at.
    QTest::newRow("fresh problem: empty")
        << true << 250 << 1.5 << 4 << 4 << QStringList{"", "", "", "", ""} << StatusBoxes::buttonFace();
    // Misses are the targets less the hits, 4 - 4 = 0, and it is their absence that turns the box
    // green. The error 0.0123 is rounded to two decimals.
    QTest::newRow("every output a hit: green")
        << false << 250 << 0.0123 << 4 << 4
        << QStringList{"Epochs: 250", "Total SSE: 0.01", "", "  Hits: 4.00", "Misses: 0.00"} << green;
    QTest::newRow("one miss: red") << false << 1000 << 0.987 << 3 << 4
                                   << QStringList{"Epochs: 1000", "Total SSE: 0.99", "", "  Hits: 3.00",
                                                  "Misses: 1.00"}
                                   << red;
    // Here 32,000 - 1,500 gives 30,500 misses. Error, hits and misses are grouped in thousands,
    // but the epoch count is not.
    QTest::newRow("large counts grouped") << false << 123456 << 1234567.891 << 1500 << 32000
                                          << QStringList{"Epochs: 123456", "Total SSE: 1,234,567.89", "",
                                                         "  Hits: 1,500.00", "Misses: 30,500.00"}
                                          << red;
    // The counts are zero as after a new start, but a kept network gets its texts all the same: 0
    // hits of 4 targets means 4 misses and red.
    QTest::newRow("no run yet on a kept network")
        << false << 0 << 0.0 << 0 << 4
        << QStringList{"Epochs: 0", "Total SSE: 0.00", "", "  Hits: 0.00", "Misses: 4.00"} << red;
}

void tst_Multilayer::statusBoxesOnActivation()
{
    QFETCH(bool, freshStart);
    QFETCH(int, epochCount);
    QFETCH(double, totalSSE);
    QFETCH(int, hitCount);
    QFETCH(int, numTargets);
    QFETCH(QStringList, texts);
    QFETCH(QColor, hitsColour);
    loadPage();
    // What a run left behind.
    for (int index = 1; index <= 5; ++index) statusBox(index)->printLine("left over");
    // Both colours are set beforehand. Box 3 has to lose its red in every row, and box 4 has to
    // give up its green in all rows but the one with every target hit.
    statusBox(3)->setBackground(Qt::red);
    statusBox(4)->setBackground(Qt::green);
    NetworkState& state = *world_->state;
    state.FreshStart = freshStart;
    state.EpochCount = epochCount;
    state.TotalSSE = totalSSE;
    // The state keeps the hits in 16 bits, so a row may not ask for more than 32,767 of them.
    state.HitCount = static_cast<std::int16_t>(hitCount);
    state.NumTargets = numTargets;

    activateAgain(*world_);

    for (int index = 1; index <= 5; ++index) QCOMPARE(statusBox(index)->text(), texts[index - 1]);
    QCOMPARE(statusBox(3)->background(), StatusBoxes::buttonFace());
    QCOMPARE(statusBox(4)->background(), hitsColour);
}

void tst_Multilayer::fileNameOnLoadAndActivation()
{
    loadPage();
    QCOMPARE(text("FileLabel"), QStringLiteral("Training: xor.net"));

    // Only the state changes here, with no new load, so the second text can come from the
    // activation alone.
    world_->state->PatternFileName = "parity4.net";
    activateAgain(*world_);

    QCOMPARE(text("FileLabel"), QStringLiteral("Training: parity4.net"));
}

void tst_Multilayer::optionEffects_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<Settings>("before");
    QTest::addColumn<Settings>("after");
    QTest::addColumn<QString>("rateBox");

    const Settings start = unusualSettings();
    // The row is named after the button, and the expected settings differ from the start in the
    // type and the rate only. The name also serves as the control to click.
    const auto networkType = [&](const char* name, const char* type, double rate, const char* box) {
        QTest::newRow(name) << QString(name) << start << changed(start, [&](Settings& s) {
            s.NetworkType = type;
            s.LearningRate = rate;
        }) << QString(box);
    };
    // The rate follows the output units: 0.01 where the outputs are value units, in rows 0 and 2,
    // and 0.5 where they are sigmoid units, in rows 1 and 3.
    networkType("OptionDelta(0)", "Value", 0.01, "0.01");
    networkType("OptionDelta(1)", "IntDev", 0.5, "0.5");
    networkType("OptionDelta(2)", "Hybrid1", 0.01, "0.01");
    // The start is already Hybrid2, so in this row only the rate moves, from 0.77 to 0.5.
    networkType("OptionDelta(3)", "Hybrid2", 0.5, "0.5");

    // Each pair is built explicitly and differs in one flag, so every one of these rows has a real
    // change to see. The start alone would already match two of the expected results.
    const Settings notRandom = changed(start, [](Settings& s) { s.RandomizeOrder = false; });
    const Settings random = changed(start, [](Settings& s) { s.RandomizeOrder = true; });
    const Settings frozen = changed(start, [](Settings& s) { s.FreezeThresholds = true; });
    const Settings trained = changed(start, [](Settings& s) { s.FreezeThresholds = false; });
    // The box keeps the "0.50" that the load wrote. A click on a unit type writes "0.5" without
    // the trailing zero, so the text also tells whether the box was touched.
    QTest::newRow("OptionRandom") << "OptionRandom" << notRandom << random << "0.50";
    QTest::newRow("OptionNotRandom") << "OptionNotRandom" << random << notRandom << "0.50";
    QTest::newRow("OptionFreeze") << "OptionFreeze" << trained << frozen << "0.50";
    QTest::newRow("OptionNoFreeze") << "OptionNoFreeze" << frozen << trained << "0.50";

    QTest::newRow("OptionDefaultBias") << "OptionDefaultBias" << start << changed(start, [](Settings& s) {
        s.MinStartBias = 0;
        s.MaxStartBias = 0;
        s.BiasSign = "Both";
    }) << "0.50";
    // Our choice: the weights' default option restores the default range too.
    QTest::newRow("OptionDefaultWts") << "OptionDefaultWts" << start << changed(start, [](Settings& s) {
        s.MinStartWeight = 0;
        s.MaxStartWeight = 0.1;
        s.WeightSign = "Both";
    }) << "0.50";
    // Before and after are the same settings, so the click must leave the state alone.
    QTest::newRow("ConnectionYes: read when training starts") << "ConnectionYes" << start << start << "0.50";
    QTest::newRow("Check1(0): read when training starts") << "Check1(0)" << start << start << "0.50";
}

void tst_Multilayer::optionEffects()
{
    QFETCH(QString, option);
    QFETCH(Settings, before);
    QFETCH(Settings, after);
    QFETCH(QString, rateBox);
    loadPage();
    // This comes after the load, which would otherwise replace these values with the defaults.
    before.writeTo(*world_->state);

    // Several of these buttons are on since the load, OptionDelta(1) among them, while the state
    // says Hybrid2. The click must write its settings even though the button does not change, so a
    // handler that waits for a change would fail.
    clickOn(control<QAbstractButton>(option));

    QCOMPARE(Settings::of(*world_->state), after);
    QCOMPARE(text("LRateBox"), rateBox);
    // The slider stays at 50 even where the box now says 0.01.
    QCOMPARE(control<QSlider>("LRateSlider")->value(), 50);
}

void tst_Multilayer::userDefinedStartsOpenTheirPage_data()
{
    QTest::addColumn<QString>("option");
    // The name carries its namespace, because that is how the meta-object reports a class declared
    // inside one.
    QTest::addColumn<QString>("pageClass");
    QTest::addColumn<Settings>("after");

    // Opening a start-range page resets its sign; the range waits for its buttons.
    const Settings start = unusualSettings();
    // Only the sign changes on opening: the weights keep their 0.2 to 0.9 from the start, and the
    // sign goes from "Neg" to "Both".
    QTest::newRow("weights") << "OptionNoDefaultWts"
                             << "tolvane::WeightStart"
                             << changed(start, [](Settings& s) { s.WeightSign = "Both"; });
    QTest::newRow("thresholds") << "OptionNoDefaultBias"
                                << "tolvane::BiasStart"
                                << changed(start, [](Settings& s) { s.BiasSign = "Both"; });
}

// Open, not modal, above this page; a second click brings the same page back
// on top rather than opening another.
void tst_Multilayer::userDefinedStartsOpenTheirPage()
{
    QFETCH(QString, option);
    QFETCH(QString, pageClass);
    QFETCH(Settings, after);
    loadPage();
    unusualSettings().writeTo(*world_->state);

    clickOn(control<QAbstractButton>(option));

    Page* opened = world_->navigator.activePage();
    QVERIFY(opened != page_);
    QCOMPARE(opened->metaObject()->className(), pageClass);
    QVERIFY(opened->isVisible());
    QVERIFY(page_->isVisible());
    // Two pages are loaded, the setup page and the one just opened. The count is checked again
    // after the second click to show that no third was added.
    QCOMPARE(world_->navigator.loadedCount(), 2);
    QCOMPARE(Settings::of(*world_->state), after);

    // The setup page is brought to the front first, so that the second click has something to do.
    // The option is already on by then and must respond all the same.
    world_->navigator.show(page_);
    clickOn(control<QAbstractButton>(option));

    QCOMPARE(world_->navigator.activePage(), opened);
    QCOMPARE(world_->navigator.loadedCount(), 2);
}

void tst_Multilayer::sliderWritesItsBox_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");

    // The text is the position divided by 100 in its shortest form: 37 gives "0.37", 50 gives
    // "0.5" and 200 gives "2".
    QTest::newRow("rate 37") << "LRateSlider" << 37 << "LRateBox"
                             << "0.37";
    QTest::newRow("rate 50") << "LRateSlider" << 50 << "LRateBox"
                             << "0.5";
    QTest::newRow("rate 1") << "LRateSlider" << 1 << "LRateBox"
                            << "0.01";
    // The lower end is a valid position and writes a plain "0", not an empty box.
    QTest::newRow("rate 0") << "LRateSlider" << 0 << "LRateBox"
                            << "0";
    QTest::newRow("rate 200") << "LRateSlider" << 200 << "LRateBox"
                              << "2";
    QTest::newRow("rate 110") << "LRateSlider" << 110 << "LRateBox"
                              << "1.1";
    QTest::newRow("hit criterion 5") << "MinErrorSlider" << 5 << "MinErrorBox"
                                     << "0.05";
    QTest::newRow("hit criterion 100") << "MinErrorSlider" << 100 << "MinErrorBox"
                                       << "1";
    QTest::newRow("hit criterion 0") << "MinErrorSlider" << 0 << "MinErrorBox"
                                     << "0";
}

void tst_Multilayer::sliderWritesItsBox()
{
    QFETCH(QString, slider);
    QFETCH(int, position);
    QFETCH(QString, box);
    QFETCH(QString, text);
    loadPage();
    // Taken after the load, so that only the effect of the slider moves is measured.
    const Settings before = Settings::of(*world_->state);
    // From elsewhere, so that the move is a change even to the load position.
    control<QSlider>(slider)->setSliderPosition(position == 10 ? 11 : 10);

    control<QSlider>(slider)->setSliderPosition(position);

    QCOMPARE(this->text(box), text);
    // The box is read when training starts; the slider sets nothing itself.
    QCOMPARE(Settings::of(*world_->state), before);
}

void tst_Multilayer::slidersFollowTheKeys()
{
    loadPage();
    auto* rate = control<QSlider>("LRateSlider");
    auto* criterion = control<QSlider>("MinErrorSlider");

    // An arrow key moves one step and a page key five: the rate goes from 50 to 51 and 56, the
    // error from 1 to 6 and back to 5.
    QTest::keyClick(rate, Qt::Key_Right);
    QCOMPARE(text("LRateBox"), QStringLiteral("0.51"));
    QTest::keyClick(rate, Qt::Key_PageUp);
    QCOMPARE(text("LRateBox"), QStringLiteral("0.56"));
    QTest::keyClick(criterion, Qt::Key_PageUp);
    QCOMPARE(text("MinErrorBox"), QStringLiteral("0.06"));
    QTest::keyClick(criterion, Qt::Key_Left);
    QCOMPARE(text("MinErrorBox"), QStringLiteral("0.05"));
}

void tst_Multilayer::networkTypeLeavesTheSliderAlone()
{
    loadPage();

    control<QRadioButton>("OptionDelta(0)")->click();
    QCOMPARE(text("LRateBox"), QStringLiteral("0.01"));
    // From here on the box says 0.01 while the slider stands at 0.50. The two are linked in one
    // direction only, from slider to box.
    QCOMPARE(control<QSlider>("LRateSlider")->value(), 50);

    control<QSlider>("LRateSlider")->setSliderPosition(37);
    QCOMPARE(text("LRateBox"), QStringLiteral("0.37"));
    // The slider has put 0.37 in the box, but the state keeps the 0.01 that the unit type wrote
    // there.
    QCOMPARE(world_->state->LearningRate, 0.01);
}

void tst_Multilayer::typingDoesNotMoveTheSliders()
{
    loadPage();

    // The keys go in at the end of the text, so "0.50" becomes "0.505". Neither that nor the
    // "0.019" in the other box is passed on to a slider.
    QTest::keyClicks(control<QLineEdit>("LRateBox"), "5");
    QTest::keyClicks(control<QLineEdit>("MinErrorBox"), "9");

    QCOMPARE(text("LRateBox"), QStringLiteral("0.505"));
    QCOMPARE(control<QSlider>("LRateSlider")->value(), 50);
    QCOMPARE(control<QSlider>("MinErrorSlider")->value(), 1);
}

void tst_Multilayer::spinButtons_data()
{
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");

    // The hidden units move by 1 between 0 and 100, the epochs by 100 between 10 and 50,000, and
    // the printouts by 10 between 10 and 10,000.
    QTest::newRow("hidden units up") << "HiddenUnitsUpDown"
                                     << "HiddenUnitsBox"
                                     << "3"
                                     << "Up"
                                     << "4";
    QTest::newRow("hidden units down") << "HiddenUnitsUpDown"
                                       << "HiddenUnitsBox"
                                       << "3"
                                       << "Down"
                                       << "2";
    QTest::newRow("hidden units not below 0") << "HiddenUnitsUpDown"
                                              << "HiddenUnitsBox"
                                              << "0"
                                              << "Down"
                                              << "0";
    QTest::newRow("hidden units not above 100") << "HiddenUnitsUpDown"
                                                << "HiddenUnitsBox"
                                                << "100"
                                                << "Up"
                                                << "100";
    QTest::newRow("epochs up by 100") << "SweepsUpDown"
                                      << "SweepsBox"
                                      << "1000"
                                      << "Up"
                                      << "1100";
    QTest::newRow("epochs down by 100") << "SweepsUpDown"
                                        << "SweepsBox"
                                        << "1000"
                                        << "Down"
                                        << "900";
    // A step that would pass the limit stops at it and is not refused: 50 - 100 is -50, and the
    // box shows 10.
    QTest::newRow("epochs not below 10") << "SweepsUpDown"
                                         << "SweepsBox"
                                         << "50"
                                         << "Down"
                                         << "10";
    // The same holds at the top, where 49,950 + 100 would be 50,050.
    QTest::newRow("epochs not above 50,000") << "SweepsUpDown"
                                             << "SweepsBox"
                                             << "49950"
                                             << "Up"
                                             << "50000";
    QTest::newRow("printouts up by 10") << "PrintSweepsUpDown"
                                        << "PrintSweepsBox"
                                        << "100"
                                        << "Up"
                                        << "110";
    QTest::newRow("printouts down by 10") << "PrintSweepsUpDown"
                                          << "PrintSweepsBox"
                                          << "100"
                                          << "Down"
                                          << "90";
    // Already at the limit, the value stays and the click does no harm.
    QTest::newRow("printouts not below 10") << "PrintSweepsUpDown"
                                            << "PrintSweepsBox"
                                            << "10"
                                            << "Down"
                                            << "10";
    QTest::newRow("printouts not above 10,000") << "PrintSweepsUpDown"
                                                << "PrintSweepsBox"
                                                << "10000"
                                                << "Up"
                                                << "10000";
}

void tst_Multilayer::spinButtons()
{
    QFETCH(QString, spin);
    QFETCH(QString, box);
    QFETCH(QString, start);
    QFETCH(QString, button);
    QFETCH(QString, result);
    loadPage();
    auto* spinButtons = control<SpinButtons>(spin);
    // The pairing is checked first, so a button wired to the wrong box is reported as such and not
    // as a wrong number.
    QCOMPARE(spinButtons->box(), control<QLineEdit>(box));
    // The start value is put in as text, so the click has to work from what the box says and not
    // from a number remembered at load.
    control<QLineEdit>(box)->setText(start);

    // The two halves are child buttons found by their object names, "Up" and "Down", which the
    // rows supply.
    QTest::mouseClick(spinButtons->findChild<QToolButton*>(button), Qt::LeftButton);

    QCOMPARE(text(box), result);
}

// The run itself comes with the training run; here the buttons are as designed.
void tst_Multilayer::trainingButtonsAreShownOnlyAsDesigned()
{
    loadPage();

    QVERIFY(control("StartTraining")->isVisible());
    QVERIFY(control("Command2")->isVisible());
    // isHidden() asks whether the button itself was hidden. A check for not being visible would
    // also pass if merely one of its parents were hidden.
    QVERIFY(control("Continue")->isHidden());
    QVERIFY(control("TestRecall")->isHidden());
    for (int index = 1; index <= 5; ++index) QVERIFY(statusBox(index)->isVisible());
}

void tst_Multilayer::exitEndsTheProgram()
{
    loadPage();
    // The spy is made after the load and before the click, so it counts just the signal that the
    // click causes.
    QSignalSpy ended(&world_->navigator, &Navigator::programEnded);

    clickOn(control<QPushButton>("Command2"));

    QCOMPARE(ended.count(), 1);
    QCOMPARE(world_->navigator.loadedCount(), 0);
}

void tst_Multilayer::scrollStepIsTenPixels()
{
    loadPage();

    // The single step is what one press of a scroll bar arrow moves. Both directions are checked
    // because each bar holds its own step.
    QCOMPARE(page_->frame()->horizontalScrollBar()->singleStep(), 10);
    QCOMPARE(page_->frame()->verticalScrollBar()->singleStep(), 10);
}

// With a decimal comma and a grouping dot, every number the page writes or
// reads follows them.
void tst_Multilayer::numberTextsUseTheSystemSeparators()
{
    // The destructor runs on every way out, including the early return of a failed comparison.
    // Otherwise the German separators would reach the tests that follow.
    struct LocaleGuard {
        ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
    } restore;
    // The locale has to change before the load, which writes the first numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    loadPage();

    QCOMPARE(text("LRateBox"), QStringLiteral("0,50"));
    QCOMPARE(text("MinErrorBox"), QStringLiteral("0,01"));
    // The positions are the same as with a decimal point, so the comma in the boxes did not
    // disturb the sliders.
    QCOMPARE(control<QSlider>("LRateSlider")->value(), 50);
    QCOMPARE(control<QSlider>("MinErrorSlider")->value(), 1);
    control<QSlider>("LRateSlider")->setSliderPosition(37);
    QCOMPARE(text("LRateBox"), QStringLiteral("0,37"));
    control<QRadioButton>("OptionDelta(0)")->click();
    QCOMPARE(text("LRateBox"), QStringLiteral("0,01"));

    NetworkState& state = *world_->state;
    state.MaxStartWeight = 1.5;
    // The status boxes stay empty for a fresh problem, so the flag must be clear for their numbers
    // to appear.
    state.FreshStart = false;
    state.TotalSSE = 1234.5;
    state.HitCount = 1500;
    // 2,000 targets less 1,500 hits leave 500 misses, a number too small to be grouped. The dot is
    // thus seen in the error and the hits, the comma in all of them.
    state.NumTargets = 2000;
    activateAgain(*world_);

    QCOMPARE(text("MaxWtLabel"), QStringLiteral("Maximum Weight = 1,5"));
    QCOMPARE(statusBox(2)->text(), QStringLiteral("Total SSE: 1.234,50"));
    QCOMPARE(statusBox(4)->text(), QStringLiteral("  Hits: 1.500,00"));
    QCOMPARE(statusBox(5)->text(), QStringLiteral("Misses: 500,00"));
}

// The tests run one after another in a single process, so anything set for the process, such as
// the default locale, lasts beyond the test that set it.
QTEST_MAIN(tst_Multilayer)
#include "tst_multilayer.moc"
