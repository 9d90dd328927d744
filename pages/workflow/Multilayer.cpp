/*
 * Builds the setup page of the multilayer perceptron program and runs training from it. Some
 * choices go into the shared network state as soon as they are clicked; the numbers, the stopping
 * rules and the direct connections wait in their controls until a start or a continuation checks
 * them. An accepted check leads to the run driver, which reports progress, the end or a fault back
 * by signals. While it runs, the other inputs are locked, and both endings pass through the same
 * clean-up. The page can also show a network opened from a file and save its settings as a study.
 */
#include "Multilayer.h"

#include "ControlNames.h"
#include "DesktopFiles.h"
#include "LiveCurve.h"
#include "MemoryAvailableTo.h"
#include "MemoryBudget.h"
#include "MessageService.h"
#include "Navigator.h"
#include "NetworkFiles.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageFrame.h"
#include "PageNumbers.h"
#include "PageRoutes.h"
#include "PublicStuff.h"
#include "RunDriver.h"
#include "RunSeeds.h"
#include "SettingsCheck.h"
#include "SpinButtons.h"
#include "StartRangePage.h"
#include "StudyWriter.h"
#include "TextDisplay.h"
#include "WholeFile.h"
#include "WorkflowText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

namespace {

// Design size in twips.
constexpr QSize DesignSize(14265, 9735);
constexpr int ScrollStepPixels = 10;

// The network types offered, by OptionDelta index. Networks whose outputs are
// value units start with the smaller learning rate.
struct NetworkTypeChoice {
    // Shown beside the option button; it can be reworded freely because nothing compares it.
    const char* caption;
    // Stored in the state when the type is chosen and compared again when a network is opened, so
    // changing this text would stop networks that carry the old one from finding their button.
    const char* networkType;
    // Goes into the state and into the rate box whenever the user clicks this type, replacing a
    // rate typed before.
    double learningRate;
};

// The position in this table is the index of the option button, both when a button is clicked and
// when an opened network looks for its button. A new type therefore needs a button and a place in
// the layout as well.
constexpr std::array<NetworkTypeChoice, 4> NetworkTypeChoices{{
    {"All Value Units", "Value", 0.01},
    {"All Sigmoid Units", "IntDev", 0.5},
    {"Outputs - Value; Hidden - Sigmoid", "Hybrid1", 0.01},
    {"Outputs - Sigmoid; Hidden -Value", "Hybrid2", 0.5},
}};
// Entry 1 is "All Sigmoid Units" with a rate of 0.5, which agrees with the "0.50" the rate box is
// created with. Another default would need another design text there, since applyDefaults does not
// write the rate.
constexpr int DefaultNetworkType = 1;

// The order matters: entry 0 is read as the rule that stops at the maximum epochs and entry 1 as
// the rule that stops on all hits, in the settings check, in showOpenedNetwork and in the saved
// study.
const std::array<const char*, 2> StoppingRuleCaptions{"End After A Maximum Number Of Training Epochs",
                                                      "End When There Are All \"Hits\" And No \"Misses\""};

// Lays controls side by side. The stretch at the end keeps them together at the left; with
// stretchAfter 0 there is none, so a slider can fill the rest of the width. The layout has no
// parent yet and belongs to whichever layout it is added to.
QHBoxLayout* row(std::initializer_list<QWidget*> controls, int stretchAfter = 1)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* control : controls) layout->addWidget(control);
    if (stretchAfter > 0) layout->addStretch(stretchAfter);
    return layout;
}

// Stacks a frame's controls from top to bottom. The layout installs itself on the frame when it is
// constructed, and a widget holds one layout, so each frame is filled once.
void fillFrame(QGroupBox* frame, std::initializer_list<QWidget*> controls)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(2);
    for (QWidget* control : controls) layout->addWidget(control);
}

}   // namespace

// The steps depend on each other: the layout and the signals use the controls as they stand, and
// the tips look controls up by object name, so createControls must come first. The state is kept
// by reference and must outlive the page.
Multilayer::Multilayer(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state), statusBoxes_(content())
{
    setWindowTitle(QStringLiteral("Multilayer Perceptron Setup Page -- Heskel Neural Network Code"));
    createControls();
    createLayout();
    // The panel is given the same curve_ that runTraining hands to the run driver, so a redraw is
    // enough to show what a run has added.
    curvePanel_ = new LiveCurvePanel(this, curve_, services);
    addSidePanel(curvePanel_);
    connectSignals();
    describeControls();
}

// What each setting does, shown when the pointer rests on its control.
void Multilayer::describeControls()
{
    struct Tip {
        const char* control;
        const char* text;
    };
    // Pairs an object name with its tip. The names must match those given in the create methods; a
    // name that matches no control is passed over silently, so a renamed control simply loses its
    // tip.
    static constexpr Tip Tips[] = {
        {"Frame1",
         "The kind of processing unit in each layer: logistic (sigmoid) integration devices, "
         "Gaussian value units, or one kind over the other."},
        {"HiddenUnitsBox",
         "How many hidden units the network has; 0 leaves the outputs to the inputs "
         "(with direct connections) or to their thresholds alone."},
        {"Picture2", "Whether every input also connects straight to every output."},
        {"LRateBox", "The learning rate: how far each weight and threshold moves with every pattern."},
        {"LRateSlider", "Sets the learning rate in hundredths."},
        {"Frame6",
         "The range and sign of the random starting weights: 0 to 0.1 of either sign, or "
         "your own."},
        {"Frame5", "The range and sign of the random starting thresholds: 0, or your own."},
        {"Frame4", "Whether thresholds (biases and means) learn too or stay as they started."},
        {"Frame3", "Present the patterns in a new random order every epoch, or always in file order."},
        {"ConvergenceFrame",
         "When training ends: after a number of epochs, when every output is a hit, "
         "or whichever comes first."},
        {"SweepsBox", "The epochs a run trains (the further epochs when continuing)."},
        {"PrintSweepsBox",
         "Every how many epochs the boxes below show the run and the SSE history "
         "records a row."},
        {"MinErrorBox", "An output is a hit when its squared error is below this."},
        {"MinErrorSlider", "Sets the hit criterion in hundredths."},
        {"StartTraining", "Draw new starting weights from a new seed and train."},
        {"Continue", "Train the network in place further."},
        {"TestRecall", "Measure every pattern and choose how to go on."},
        {"RepeatSeedBox", "A seed shown earlier: the same seed, file and settings give the same run."},
        {"RepeatRun", "Start afresh from the seed in the box beside."},
        {"ResetStartWeights",
         "Put back the weights and thresholds this network started with; Continue "
         "Training then repeats its run."},
        {"SeedLabel",
         "The seed of the network in place: it decides its starting weights and every "
         "epoch's order."},
    };
    // The search goes down through nested children, so controls inside the frames are found as
    // well as those directly on the page.
    for (const Tip& tip : Tips)
        if (auto* control = content()->findChild<QWidget*>(QString::fromLatin1(tip.control)))
            control->setToolTip(QString::fromLatin1(tip.text));
}

// --- Controls ----------------------------------------------------------------

void Multilayer::createControls()
{
    QWidget* page = content();
    heading_ =
        makeHeading(page, QStringLiteral("Label1"), QStringLiteral("Heskel Multilayer Perceptron Program"));
    fileLabel_ = makeLabel(page, QStringLiteral("FileLabel"), QStringLiteral("Training:"));
    fileLabel_->setAlignment(Qt::AlignCenter);
    createNetworkControls(page);
    createStartAndOrderControls(page);
    createEndingControls(page);
    createSettingsLabels(page);
    createRunControls(page);
    // Starts at 1 so that the index agrees with the names Line1, Line2 and so on. Entry 0 stays
    // unset and must not be added to a layout.
    for (int index = 1; index < int(separatorLines_.size()); ++index) {
        const bool across = index == 1 || index == 4;
        separatorLines_[index] =
            makeLine(page, QStringLiteral("Line%1").arg(index), across ? Qt::Horizontal : Qt::Vertical);
    }
    for (int index = 0; index < int(statusBoxLines_.size()); ++index)
        statusBoxLines_[index] = makeLine(page, indexedName(QStringLiteral("Line7"), index),
                                          index < 2 ? Qt::Horizontal : Qt::Vertical);
}

void Multilayer::createNetworkControls(QWidget* page)
{
    unitTypeFrame_ =
        makeFrame(page, QStringLiteral("Frame1"), QStringLiteral("Choose Processing Unit Types"));
    // Reads the caption table by the same index, so there may not be more buttons than table
    // entries.
    for (int index = 0; index < int(unitTypeOptions_.size()); ++index)
        unitTypeOptions_[index] =
            makeOption(unitTypeFrame_, indexedName(QStringLiteral("OptionDelta"), index),
                       NetworkTypeChoices[index].caption, index == DefaultNetworkType);

    hiddenUnitFrame_ =
        makeFrame(page, QStringLiteral("HiddenUnitFrame"), QStringLiteral("Number of Hidden Units"));
    // Created empty; applyDefaults fills it with the number of hidden units in the state when the
    // page loads.
    hiddenUnitsBox_ = makeNumberBox(hiddenUnitFrame_, QStringLiteral("HiddenUnitsBox"), {}, 5);
    hiddenUnitsUpDown_ =
        makeSpinButtons(hiddenUnitFrame_, QStringLiteral("HiddenUnitsUpDown"), hiddenUnitsBox_, {1, 0, 100});

    connectionLabel_ = makeLabel(page, QStringLiteral("Label2"),
                                 QStringLiteral("Direct Connection Between Input and Output?"));
    // The two buttons get a parent of their own because Qt makes radio buttons exclusive among
    // siblings. This keeps the pair apart from any other options on the page. Their choice is not
    // written to the state on a click but read when a start is checked or a study saved.
    connectionChoice_ = named(new QWidget(page), QStringLiteral("Picture2"));
    connectionYes_ = makeOption(connectionChoice_, QStringLiteral("ConnectionYes"), QStringLiteral("Yes"));
    connectionNo_ = makeOption(connectionChoice_, QStringLiteral("ConnectionNo"), QStringLiteral("No"), true);

    rateLabel_ = makeLabel(page, QStringLiteral("RateLabel"), QStringLiteral("Choose A Learning Rate"));
    lRateBox_ = makeNumberBox(page, QStringLiteral("LRateBox"), designNumber("0.50"), 5);
    lRateSlider_ = makeSlider(page, QStringLiteral("LRateSlider"), 200, 1, 5);
}

void Multilayer::createStartAndOrderControls(QWidget* page)
{
    // Each pair of options sits in its own frame, which also makes it a separate exclusive group:
    // choosing a weight start does not clear the choice of a threshold start or of the pattern
    // order.
    weightStartFrame_ = makeFrame(page, QStringLiteral("Frame6"), QStringLiteral("Choose Starting Weights"));
    optionDefaultWts_ = makeOption(weightStartFrame_, QStringLiteral("OptionDefaultWts"),
                                   QStringLiteral("Default Starts For Weights"), true);
    optionNoDefaultWts_ = makeOption(weightStartFrame_, QStringLiteral("OptionNoDefaultWts"),
                                     QStringLiteral("User Defined Starts For Weights"));

    thresholdStartFrame_ =
        makeFrame(page, QStringLiteral("Frame5"), QStringLiteral("Choose Starting Thresholds"));
    optionDefaultBias_ = makeOption(thresholdStartFrame_, QStringLiteral("OptionDefaultBias"),
                                    QStringLiteral("Default Starts For Thresholds"), true);
    optionNoDefaultBias_ = makeOption(thresholdStartFrame_, QStringLiteral("OptionNoDefaultBias"),
                                      QStringLiteral("User Defined Starts For Thresholds"));

    thresholdTrainingFrame_ =
        makeFrame(page, QStringLiteral("Frame4"), QStringLiteral("Train Output Unit Thresholds?"));
    optionFreeze_ = makeOption(thresholdTrainingFrame_, QStringLiteral("OptionFreeze"),
                               QStringLiteral("Hold Thresholds Constant"));
    optionNoFreeze_ = makeOption(thresholdTrainingFrame_, QStringLiteral("OptionNoFreeze"),
                                 QStringLiteral("Train Thresholds During Learning"), true);

    orderFrame_ = makeFrame(page, QStringLiteral("Frame3"), QStringLiteral("Choose Order Of Patterns"));
    optionRandom_ = makeOption(orderFrame_, QStringLiteral("OptionRandom"),
                               QStringLiteral("Randomize Patterns Each Epoch"), true);
    optionNotRandom_ = makeOption(orderFrame_, QStringLiteral("OptionNotRandom"),
                                  QStringLiteral("Do Not Randomize Pattern Order"));
}

void Multilayer::createEndingControls(QWidget* page)
{
    convergenceFrame_ = makeFrame(page, QStringLiteral("ConvergenceFrame"),
                                  QStringLiteral("Choose Method(s) For Ending Training"));
    // Both rules start ticked, so a run ends at whichever is met first. The captions are read by
    // the same index.
    for (int index = 0; index < int(stoppingRules_.size()); ++index) {
        stoppingRules_[index] = named(new QCheckBox(StoppingRuleCaptions[index], convergenceFrame_),
                                      QStringLiteral("Check1"), index);
        stoppingRules_[index]->setChecked(true);
    }

    maxSweepsLabel_ = makeLabel(page, QStringLiteral("MaxSweepsLabel"),
                                QStringLiteral("Choose The Maximum Number Of Epochs"));
    // The text in this box counts only when a run is checked or a study saved; typing in it
    // changes nothing in the state.
    sweepsBox_ = makeNumberBox(page, QStringLiteral("SweepsBox"), QStringLiteral("1000"), 6);
    sweepsUpDown_ = makeSpinButtons(page, QStringLiteral("SweepsUpDown"), sweepsBox_, {100, 10, 50000});

    printSweepsLabel_ =
        makeLabel(page, QStringLiteral("PrintSweepsLabel"),
                  QStringLiteral("Choose # Of Epochs Between Printouts Of Training Information"));
    printSweepsBox_ = makeNumberBox(page, QStringLiteral("PrintSweepsBox"), QStringLiteral("100"), 6);
    printSweepsUpDown_ =
        makeSpinButtons(page, QStringLiteral("PrintSweepsUpDown"), printSweepsBox_, {10, 10, 10000});

    minErrorLabel_ = makeLabel(page, QStringLiteral("MinErrorLabel"),
                               QStringLiteral("Set The Minimum Level Of Squared Error To Define A \"Hit\""));
    minErrorBox_ = makeNumberBox(page, QStringLiteral("MinErrorBox"), designNumber("0.01"), 5);
    minErrorSlider_ = makeSlider(page, QStringLiteral("MinErrorSlider"), 100, 1, 5);
}

void Multilayer::createSettingsLabels(QWidget* page)
{
    weightTitle_ = makeTitle(page, QStringLiteral("WeightTitle"), QStringLiteral("Current Weight Settings"));
    // The setting labels start without text because their values come from the state;
    // showStartSettings fills them when the page is activated or a network opened.
    maxWtLabel_ = makeLabel(page, QStringLiteral("MaxWtLabel"), {});
    minWtLabel_ = makeLabel(page, QStringLiteral("MinWtLabel"), {});
    wtSignLabel_ = makeLabel(page, QStringLiteral("WtSignLabel"), {});
    biasTitle_ = makeTitle(page, QStringLiteral("BiasTitle"), QStringLiteral("Current Threshold Settings"));
    maxBiasLabel_ = makeLabel(page, QStringLiteral("MaxBiasLabel"), {});
    minBiasLabel_ = makeLabel(page, QStringLiteral("MinBiasLabel"), {});
    biasSignLabel_ = makeLabel(page, QStringLiteral("BiasSignLabel"), {});
}

void Multilayer::createRunControls(QWidget* page)
{
    epochProgress_ = named(new QProgressBar(page), QStringLiteral("EpochProgress"));
    startTraining_ = makeButton(page, QStringLiteral("StartTraining"), QStringLiteral("Start Training"));
    continue_ = makeButton(page, QStringLiteral("Continue"), QStringLiteral("Continue Training"));
    testRecall_ = makeButton(page, QStringLiteral("TestRecall"), QStringLiteral("Test Recall"));
    stopTraining_ = makeButton(page, QStringLiteral("StopTraining"), QStringLiteral("Stop Training"));
    exit_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Exit"));
    seedLabel_ = makeLabel(page, QStringLiteral("SeedLabel"), SeedText(state_));
    repeatSeedBox_ = makeNumberBox(page, QStringLiteral("RepeatSeedBox"), {}, 8);
    repeatSeedBox_->setPlaceholderText(QStringLiteral("seed"));
    repeatRun_ = makeButton(page, QStringLiteral("RepeatRun"), QStringLiteral("Repeat A Run"));
    resetStartWeights_ = makeButton(page, QStringLiteral("ResetStartWeights"),
                                    QStringLiteral("Reset To The Same Starting Weights"));
    // The page is the driver's parent, so Qt deletes the driver with the page.
    runDriver_ = new RunDriver(this);
    // Both appear once a run has ended; the stop button only during a run.
    continue_->hide();
    testRecall_->hide();
    stopTraining_->hide();
}

// --- Layout ------------------------------------------------------------------

void Multilayer::createLayout()
{
    fillFrame(unitTypeFrame_,
              {unitTypeOptions_[0], unitTypeOptions_[1], unitTypeOptions_[2], unitTypeOptions_[3]});
    auto* hiddenUnits = new QHBoxLayout(hiddenUnitFrame_);
    hiddenUnits->setSpacing(0);
    hiddenUnits->addWidget(hiddenUnitsBox_);
    hiddenUnits->addWidget(hiddenUnitsUpDown_);
    hiddenUnits->addStretch(1);
    auto* connection = new QHBoxLayout(connectionChoice_);
    connection->setContentsMargins(0, 0, 0, 0);
    connection->addWidget(connectionYes_);
    connection->addSpacing(24);
    connection->addWidget(connectionNo_);
    connection->addStretch(1);

    auto* network = new QVBoxLayout;
    network->addWidget(unitTypeFrame_);
    network->addWidget(hiddenUnitFrame_);
    network->addSpacing(4);
    network->addWidget(connectionLabel_);
    network->addWidget(connectionChoice_);
    network->addSpacing(4);
    network->addWidget(rateLabel_);
    network->addLayout(row({lRateBox_, lRateSlider_}, 0));
    network->addStretch(1);

    fillFrame(weightStartFrame_, {optionDefaultWts_, optionNoDefaultWts_});
    fillFrame(thresholdStartFrame_, {optionDefaultBias_, optionNoDefaultBias_});
    fillFrame(thresholdTrainingFrame_, {optionFreeze_, optionNoFreeze_});
    fillFrame(orderFrame_, {optionRandom_, optionNotRandom_});
    auto* startsAndOrder = new QVBoxLayout;
    for (QGroupBox* frame : {weightStartFrame_, thresholdStartFrame_, thresholdTrainingFrame_, orderFrame_})
        startsAndOrder->addWidget(frame);
    startsAndOrder->addStretch(1);

    fillFrame(convergenceFrame_, {stoppingRules_[0], stoppingRules_[1]});
    // The stretch that row adds by default, together with zero spacing, keeps the spin buttons
    // pressed against their box instead of spreading the two over the column.
    auto* sweeps = row({sweepsBox_, sweepsUpDown_});
    sweeps->setSpacing(0);
    auto* printSweeps = row({printSweepsBox_, printSweepsUpDown_});
    printSweeps->setSpacing(0);
    auto* ending = new QVBoxLayout;
    ending->addWidget(convergenceFrame_);
    ending->addSpacing(4);
    ending->addWidget(maxSweepsLabel_);
    ending->addLayout(sweeps);
    ending->addSpacing(4);
    ending->addWidget(printSweepsLabel_);
    ending->addLayout(printSweeps);
    ending->addSpacing(4);
    ending->addWidget(minErrorLabel_);
    ending->addLayout(row({minErrorBox_, minErrorSlider_}, 0));
    ending->addStretch(1);

    // The factors 10, 10 and 11 share out the spare width, giving the column with the ending rules
    // slightly more; the separator lines take no share.
    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    choices->addLayout(network, 10);
    choices->addWidget(separatorLines_[2]);
    choices->addLayout(startsAndOrder, 10);
    choices->addWidget(separatorLines_[3]);
    choices->addLayout(ending, 11);

    auto* settings = new QVBoxLayout;
    settings->setSpacing(1);
    for (QLabel* label : {weightTitle_, maxWtLabel_, minWtLabel_, wtSignLabel_}) settings->addWidget(label);
    settings->addSpacing(6);
    for (QLabel* label : {biasTitle_, maxBiasLabel_, minBiasLabel_, biasSignLabel_})
        settings->addWidget(label);
    settings->addSpacing(6);
    settings->addWidget(seedLabel_);
    settings->addStretch(1);
    settings->addLayout(row({repeatSeedBox_, repeatRun_}, 0));

    // Status boxes: (1) alone, (2) beside (4), (3) beside (5), inside a box
    // drawn by Line7(0..3).
    auto* boxes = new QGridLayout;
    boxes->setContentsMargins(8, 6, 8, 6);
    boxes->addWidget(statusBoxes_.box(StatusBoxes::Epochs), 0, 0);
    boxes->addWidget(statusBoxes_.box(StatusBoxes::TotalSSE), 1, 0);
    boxes->addWidget(statusBoxes_.box(StatusBoxes::Hits), 1, 1);
    boxes->addWidget(statusBoxes_.box(StatusBoxes::Change), 2, 0);
    boxes->addWidget(statusBoxes_.box(StatusBoxes::Misses), 2, 1);
    boxes->setColumnStretch(0, 1);
    boxes->setColumnStretch(1, 1);
    // A grid of three by three cells forms the border: the horizontal lines span all three columns
    // in rows 0 and 2, and the vertical ones stand left and right of the status boxes in row 1.
    // Zero spacing lets the lines meet at the corners.
    auto* boxed = new QGridLayout;
    boxed->setSpacing(0);
    boxed->addWidget(statusBoxLines_[0], 0, 0, 1, 3);
    boxed->addWidget(statusBoxLines_[2], 1, 0);
    boxed->addLayout(boxes, 1, 1);
    boxed->addWidget(statusBoxLines_[3], 1, 2);
    boxed->addWidget(statusBoxLines_[1], 2, 0, 1, 3);
    auto* status = new QVBoxLayout;
    status->addLayout(boxed);
    status->addSpacing(6);
    status->addWidget(epochProgress_);
    status->addStretch(1);
    status->addLayout(row({resetStartWeights_}));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {startTraining_, continue_, testRecall_, stopTraining_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(exit_);

    auto* run = new QHBoxLayout;
    run->setSpacing(12);
    // The factors 6, 13 and 5 add up to 24, so the status column in the middle is given a little
    // over half of the spare width.
    run->addLayout(settings, 6);
    run->addWidget(separatorLines_[5]);
    run->addLayout(status, 13);
    run->addWidget(separatorLines_[6]);
    run->addLayout(buttons, 5);

    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(14, 10, 14, 12);
    page->setSpacing(6);
    page->addWidget(heading_);
    page->addWidget(fileLabel_);
    page->addWidget(separatorLines_[1]);
    // Spare height goes to the choices; the run controls below keep the height they need.
    page->addLayout(choices, 1);
    page->addWidget(separatorLines_[4]);
    page->addLayout(run);

    // A run shows these in place; nothing else moves.
    for (QWidget* control :
         std::initializer_list<QWidget*>{epochProgress_, continue_, testRecall_, stopTraining_})
        keepRoomWhenHidden(control);
}

void Multilayer::connectSignals()
{
    // The option buttons are connected by clicked, which Qt sends for the user's clicks and not
    // for setChecked. The page can therefore set the buttons from the state without running these
    // handlers, which would replace an opened network's learning rate or starting ranges.
    for (int index = 0; index < int(unitTypeOptions_.size()); ++index)
        connect(unitTypeOptions_[index], &QRadioButton::clicked, this,
                [this, index] { chooseNetworkType(index); });

    // A slider sends valueChanged for setValue too, so code that moves a slider to match a box
    // must block its signals, or this handler rewrites the box. The link runs one way: typing in
    // the box does not move the slider.
    connect(lRateSlider_, &QSlider::valueChanged, this,
            [this](int position) { lRateBox_->setText(sliderText(position)); });
    connect(minErrorSlider_, &QSlider::valueChanged, this,
            [this](int position) { minErrorBox_->setText(sliderText(position)); });

    connect(optionDefaultWts_, &QRadioButton::clicked, this, &Multilayer::useDefaultWeightStarts);
    connect(optionNoDefaultWts_, &QRadioButton::clicked, this, &Multilayer::openWeightStart);
    connect(optionDefaultBias_, &QRadioButton::clicked, this, &Multilayer::useDefaultThresholdStarts);
    connect(optionNoDefaultBias_, &QRadioButton::clicked, this, &Multilayer::openBiasStart);
    // Thresholds and pattern order go straight into the state on a click, so the settings check is
    // not handed them and a saved study takes them from there.
    connect(optionFreeze_, &QRadioButton::clicked, this, [this] { state_.FreezeThresholds = true; });
    connect(optionNoFreeze_, &QRadioButton::clicked, this, [this] { state_.FreezeThresholds = false; });
    connect(optionRandom_, &QRadioButton::clicked, this, [this] { state_.RandomizeOrder = true; });
    connect(optionNotRandom_, &QRadioButton::clicked, this, [this] { state_.RandomizeOrder = false; });

    // The lambda drops the checked flag that clicked carries, so the button starts a run without a
    // given seed; repeatARun is the caller that passes one.
    connect(startTraining_, &QPushButton::clicked, this, [this] { startTraining(); });
    connect(repeatRun_, &QPushButton::clicked, this, &Multilayer::repeatARun);
    connect(repeatSeedBox_, &QLineEdit::returnPressed, this, &Multilayer::repeatARun);
    connect(resetStartWeights_, &QPushButton::clicked, this, &Multilayer::resetToStartingWeights);
    connect(continue_, &QPushButton::clicked, this, &Multilayer::continueTraining);
    connect(testRecall_, &QPushButton::clicked, this, &Multilayer::testRecall);
    connect(stopTraining_, &QPushButton::clicked, this, &Multilayer::stopTraining);
    // After a successful start the driver speaks to the page through these three signals; finished
    // and failed are the two that end the run on the page.
    connect(runDriver_, &RunDriver::progressed, this, &Multilayer::showProgress);
    connect(runDriver_, &RunDriver::finished, this, &Multilayer::showFinalPrintout);
    connect(runDriver_, &RunDriver::failed, this, &Multilayer::reportFault);
    connect(exit_, &QPushButton::clicked, this, &Multilayer::endProgram);
}

// --- Load and activation -----------------------------------------------------

void Multilayer::onLoad()
{
    // A state that already holds a network is not dimensioned again. If memory is short here the
    // page still opens with its defaults, and startTraining makes another attempt.
    if (state_.FreshStart) dimensionLayers();
    applyDefaults();
    showFileName();
    frame()->setArrowStep(ScrollStepPixels);
}

// Brings the state and the buttons to the defaults together. Both sides must be set by hand,
// because setChecked does not trigger the click handlers that would otherwise write the state.
void Multilayer::applyDefaults()
{
    state_.NetworkType = NetworkTypeChoices[DefaultNetworkType].networkType;
    unitTypeOptions_[DefaultNetworkType]->setChecked(true);
    epochProgress_->hide();
    state_.RandomizeOrder = true;
    optionRandom_->setChecked(true);
    state_.FreezeThresholds = false;
    optionNoFreeze_->setChecked(true);
    optionDefaultWts_->setChecked(true);
    // Called directly for the same reason: ticking the default option does not itself put the
    // default range into the state.
    useDefaultWeightStarts();
    optionDefaultBias_->setChecked(true);
    useDefaultThresholdStarts();
    hiddenUnitsBox_->setText(QString::number(state_.NumHidden));

    // The boxes keep their design texts ("0.50", not "0.5").
    const QSignalBlocker quietRate(lRateSlider_);
    // The signals are blocked because moving the slider would otherwise write its own text over
    // the design text in the box. A box that holds no number counts as 0 here.
    lRateSlider_->setValue(sliderPosition(numberInBox(lRateBox_->text()).value_or(0)));
    const QSignalBlocker quietError(minErrorSlider_);
    minErrorSlider_->setValue(sliderPosition(numberInBox(minErrorBox_->text()).value_or(0)));
}

// Refreshes what is shown from the state each time the page becomes active, so changes made while
// another page was in front appear here.
void Multilayer::onActivate()
{
    // The status boxes follow the run while it goes on.
    if (trainingRunning()) return;
    showSeed();
    showStartSettings();
    showStatusFromState();
    showFileName();
}

void Multilayer::showStartSettings()
{
    maxWtLabel_->setText(QStringLiteral("Maximum Weight = ") + generalText(state_.MaxStartWeight));
    minWtLabel_->setText(QStringLiteral("Minimum Weight = ") + generalText(state_.MinStartWeight));
    wtSignLabel_->setText(QStringLiteral("Weight Sign = ") + QString::fromStdString(state_.WeightSign));
    maxBiasLabel_->setText(QStringLiteral("Maximum Threshold = ") + generalText(state_.MaxStartBias));
    minBiasLabel_->setText(QStringLiteral("Minimum Threshold = ") + generalText(state_.MinStartBias));
    biasSignLabel_->setText(QStringLiteral("Threshold Sign = ") + QString::fromStdString(state_.BiasSign));
}

// A fresh problem has no run to show; otherwise the network in place is the
// one the last run left, and the boxes show where it ended.
void Multilayer::showStatusFromState()
{
    showCurveFromState();
    statusBoxes_.clearAll();
    // clearAll alone is not relied on for the colours: the Change box goes back to the plain
    // button colour in both cases, the Hits box here only for a fresh problem, which has no result
    // to show.
    statusBoxes_.setBackground(StatusBoxes::Change, StatusBoxes::buttonFace());
    if (state_.FreshStart) {
        statusBoxes_.setBackground(StatusBoxes::Hits, StatusBoxes::buttonFace());
        return;
    }
    statusBoxes_.show(StatusOfState(state_), systemSeparators());
}

// The curve stays the last run's until a run starts from epoch 0; a network
// put in place otherwise (opened from a file, reset to its starting weights,
// tested on a new problem) shows its own record from the SSE history.
void Multilayer::showCurveFromState()
{
    if (!CurveFollowsState(state_, curve_)) RebuildCurve(state_, curve_);
    curvePanel_->redraw();
}

void Multilayer::showFileName()
{
    fileLabel_->setText(QStringLiteral("Training: ") + QString::fromStdString(state_.PatternFileName));
}

// --- Choices -----------------------------------------------------------------

void Multilayer::chooseNetworkType(int index)
{
    // The checked access throws on an index outside the table instead of reading past it.
    const NetworkTypeChoice& choice = NetworkTypeChoices.at(index);
    state_.NetworkType = choice.networkType;
    state_.LearningRate = choice.learningRate;
    // The box must change along with the state because the settings check is handed the rate from
    // the box. Clicking the third type, for example, stores "Hybrid1" and puts 0.01 in both
    // places.
    lRateBox_->setText(generalText(choice.learningRate));
}

// Also after a user-defined range: choosing the default means the default
// range, as its threshold twin does.
void Multilayer::useDefaultWeightStarts() { useDefaultStarts(state_, WeightStartSettings); }

void Multilayer::useDefaultThresholdStarts() { useDefaultStarts(state_, ThresholdStartSettings); }

void Multilayer::openWeightStart() { routes().openStartRange(StartRange::Weights); }

void Multilayer::openBiasStart() { routes().openStartRange(StartRange::Thresholds); }

// --- Training run ------------------------------------------------------------

bool Multilayer::trainingRunning() const { return runDriver_->running(); }

// The start's other steps (FreshStart set, the direct connections taken from
// the option buttons) happen inside the check and only once it has passed, so
// a refused start leaves the trained network as it was.
void Multilayer::startTraining(std::optional<Seed> seed)
{
    // The old results are cleared before anything is checked, so a refused start leaves the boxes
    // empty although the network itself stays.
    statusBoxes_.clearAll();
    statusBoxes_.setBackground(StatusBoxes::Change, StatusBoxes::buttonFace());
    statusBoxes_.setBackground(StatusBoxes::Hits, StatusBoxes::buttonFace());
    // Dimensions the layers only if an earlier attempt failed. A new failure shows its own message
    // inside dimensionLayers, so nothing more is said here.
    if (!layersDimensioned_ && !dimensionLayers()) return;
    if (!checkSettings(RunKind::Start)) return;
    // Runs only after the check has passed, since it replaces the weights in place. The seed is
    // handed to the weight draw alone; the threshold draw gets nothing but the state and follows
    // it. Without a seed from the caller, the optional is passed on empty.
    RandomizeWeights(state_, seed);
    RandomizeThresholds(state_);
    showSeed();
    runTraining();
}

// A fresh start from the seed typed beside the button; text that is no seed
// is refused with a message and starts nothing.
void Multilayer::repeatARun()
{
    const QString text = repeatSeedBox_->text();
    // The test below asks whether a seed was read, not whether it is nonzero, so 0 is as good a
    // seed as any other.
    const std::optional<Seed> seed = ParseSeed(text.toStdString());
    if (!seed) {
        messages().messageBox(QStringLiteral("A seed is a whole number from 0 to 4294967295, written with "
                                             "the digits 0 to 9 only.\r\"%1\" is not one.")
                                  .arg(text),
                              MessageIcon::Exclamation, MessageButtons::Ok, QStringLiteral("Repeat A Run"));
        return;
    }
    startTraining(seed);
}

void Multilayer::resetToStartingWeights()
{
    // There are two separate results: Reset false means there was nothing to go back to and the
    // page stays as it is, while a Fault means that measuring the network failed after it had been
    // reset.
    const ResetOutcome outcome = ResetToStartingValues(state_);
    if (!outcome.Reset) {
        messages().messageBox(QStringLiteral("No network has been started yet, so there are no starting "
                                             "weights to go back to."),
                              MessageIcon::Exclamation, MessageButtons::Ok,
                              QStringLiteral("Reset To The Same Starting Weights"));
        return;
    }
    // The page is brought up to date before a fault is reported, so behind the message it already
    // shows the reset network, and both ways to go on are offered even then.
    showStatusFromState();
    testRecall_->show();
    continue_->show();
    if (outcome.Fault)
        messages().messageBox(QStringLiteral("The network could not be measured:\r%1")
                                  .arg(QString::fromStdString(outcome.Fault->Describe())),
                              MessageIcon::Exclamation);
}

void Multilayer::showSeed() { seedLabel_->setText(SeedText(state_)); }

void Multilayer::continueTraining()
{
    // Draws no new weights and takes no seed; a refused check leaves the network and the two
    // buttons as they were.
    if (checkSettings(RunKind::Continue)) runTraining();
}

namespace {

// A box as the settings check takes it: the number the page reads from it
// (the one reader of typed numbers) and the text as typed.
BoxEntry EntryOf(const QLineEdit* box)
{
    // The number is missing when the text cannot be read, but the text is kept either way, so a
    // message can quote what was typed.
    const QString text = box->text();
    return {numberInBox(text), text.toStdString()};
}

}   // namespace

// The settings check of a run: the inputs as the user left them go in; a
// refusal sets its box back and shows why, a run-time error shows the report.
bool Multilayer::checkSettings(RunKind kind)
{
    // The values are matched to the fields by position, so their order here must follow the
    // declaration of SettingsInput: first the two rules, then epochs, printouts, hit criterion,
    // rate and hidden units.
    const SettingsInput input{
        stoppingRules_[0]->isChecked(), stoppingRules_[1]->isChecked(), EntryOf(sweepsBox_),
        EntryOf(printSweepsBox_),       EntryOf(minErrorBox_),          EntryOf(lRateBox_),
        EntryOf(hiddenUnitsBox_)};
    // A start is also given the choice of direct connections and the memory available, because it
    // may build a different network; a continuation keeps the network in place and needs neither.
    const SettingsResult result = kind == RunKind::Start
        ? CheckStart(state_, input, connectionYes_->isChecked(), MemoryAvailableTo(services()))
        : CheckContinue(state_, input);
    if (result.Outcome == SettingsOutcome::Accepted) return true;
    // The box is set back first, so it already holds a passing value while the message is open.
    // The message can still quote the refused text because input was copied from the boxes before
    // this.
    setBack(result);
    showMessage(SettingsMessageOf(result, input, MaintainersContact()));
    return false;
}

// The layers of a fresh problem; when memory cannot hold them the page says so
// and keeps the state as it was, and "Start Training" tries again.
bool Multilayer::dimensionLayers()
{
    // The outcome is remembered in layersDimensioned_, which startTraining consults, so a failure
    // here is tried again at the next start and a success is not repeated.
    const DimensionOutcome outcome = TryDimensionLayers(state_, MemoryAvailableTo(services()));
    layersDimensioned_ = outcome.Status == DimensionStatus::Done;
    if (!layersDimensioned_) showMessage(MemoryProblemMessage(outcome, "this network"));
    return layersDimensioned_;
}

void Multilayer::showMessage(const SettingsMessage& message)
{
    // A run-time error is shown with the message service's default icon, buttons and title; a
    // refusal brings its own title and an exclamation mark.
    if (message.RunTimeError)
        messages().messageBox(QString::fromStdString(message.Text));
    else
        messages().messageBox(QString::fromStdString(message.Text), MessageIcon::Exclamation,
                              MessageButtons::Ok, QString::fromStdString(message.Title));
}

// A refusal shows the input it refused set back to a setting that passes.
void Multilayer::setBack(const SettingsResult& result)
{
    // Outcomes that are not refusals, such as a run-time error, blame no box, so the inputs stay
    // as typed.
    if (!IsRefusal(result.Outcome)) return;
    const QString text = QString::fromStdString(SetBackText(result, systemSeparators()));
    switch (result.Box) {
    case SettingsBox::StoppingRules:
        // This refusal has no text to put back; ticking both rules gives the run an end again.
        for (QCheckBox* rule : stoppingRules_) rule->setChecked(true);
        break;
    case SettingsBox::Sweeps:
        sweepsBox_->setText(text);
        break;
    case SettingsBox::PrintSweeps:
        printSweepsBox_->setText(text);
        break;
    case SettingsBox::MinError:
        minErrorBox_->setText(text);
        break;
    case SettingsBox::LearningRate:
        lRateBox_->setText(text);
        break;
    case SettingsBox::HiddenUnits:
        hiddenUnitsBox_->setText(text);
        break;
    case SettingsBox::None:
        break;
    }
}

// Expects settings that have passed their check. The inputs are locked before the driver starts,
// so nothing on the page can alter the state once training is under way.
void Multilayer::runTraining()
{
    testRecall_->hide();
    continue_->hide();
    // The bar counts this run's epochs: all of them on a fresh start, the
    // further ones when continuing.
    const int epochsToRun = state_.FreshStart ? state_.MaxEpochs : state_.MaxEpochs - state_.EpochCount;
    // Without the epochs rule the length of the run is unknown, so the bar stays hidden. With it,
    // a fresh start with MaxEpochs 1000 counts to 1000, while a continuation with MaxEpochs 1500
    // and EpochCount 1000 counts to 500. MaxEpochs must therefore already be the total, not the
    // further epochs.
    if (state_.StopAtMaxEpochs) {
        epochProgress_->setRange(0, epochsToRun);
        epochProgress_->setValue(0);
        epochProgress_->show();
    }
    lockInputs();
    stopTraining_->show();
    curvePanel_->setRunning(true);
    // A fault at the start comes back as the return value and takes the same path as one during
    // the run, so the inputs just locked are released again. The driver gets curve_ by pointer; as
    // a member it lasts as long as the page.
    if (auto fault = runDriver_->start(state_, &curve_)) reportFault(*fault);
}

// Only asks for the stop. The inputs stay locked until the driver reports back and endRun is
// called.
void Multilayer::stopTraining() { runDriver_->requestStop(); }

void Multilayer::showProgress(int epochsThisRun, const RunStatus* newestPrintout)
{
    // The count is that of this run and not of the network's whole training, which is how
    // runTraining set the range of the bar.
    if (state_.StopAtMaxEpochs) epochProgress_->setValue(epochsThisRun);
    // Progress comes more often than printouts; without a new one the bar moves and the boxes and
    // the curve are left alone.
    if (newestPrintout == nullptr) return;
    statusBoxes_.show(*newestPrintout, systemSeparators());
    curvePanel_->redraw();
}

// Reached through the driver's finished signal. The final status replaces the last printout, so
// the boxes show where the run really ended even between two printouts.
void Multilayer::showFinalPrintout(const RunStatus& final)
{
    epochProgress_->hide();
    statusBoxes_.show(final, systemSeparators());
    endRun();
}

// The displays keep the last printout; the state is left as far as the run got.
void Multilayer::reportFault(const RunFault& fault)
{
    // Serves both a start that failed at once and a run that broke off later. The page is unlocked
    // before the message appears, so it is usable as soon as the message is closed.
    epochProgress_->hide();
    endRun();
    messages().messageBox(QString::fromStdString(RunFaultMessage(fault)), MessageIcon::Exclamation);
}

// Undoes what runTraining set up, apart from the progress bar, which both callers hide themselves.
// Every way a run can end must come through here, or the pages stay locked. Continuing is offered
// after a fault too.
void Multilayer::endRun()
{
    curvePanel_->setRunning(false);
    curvePanel_->redraw();
    stopTraining_->hide();
    unlockInputs();
    testRecall_->show();
    continue_->show();
}

// While a run goes on, the page takes no input but "Stop Training", and no
// other page takes any: a page left open must not present patterns to a
// network that is being trained.
void Multilayer::lockInputs()
{
    // Notes only widgets that were enabled, so that unlocking does not switch on one that was
    // disabled for another reason.
    auto lock = [this](QWidget* widget) {
        if (widget->isEnabled()) {
            widget->setEnabled(false);
            lockedInputs_.append(widget);
        }
    };
    // Direct children are enough because Qt disables everything inside a disabled widget. Group
    // boxes are not QFrames and so are locked with their contents; the progress bar is not one
    // either and has to be named as a display.
    for (QWidget* child : content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Labels, lines and the status boxes are frames: they show, they take no input.
        const bool display = qobject_cast<QFrame*>(child) != nullptr || child == epochProgress_;
        if (!display && child != stopTraining_) lock(child);
    }
    // This window is left out because disabling it would disable the stop button too. Windows that
    // are not pages, such as message boxes, are not touched.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && qobject_cast<Page*>(window) != nullptr) lock(window);
}

void Multilayer::unlockInputs()
{
    // The list holds guarded pointers, which turn null when their widget is deleted, so a page
    // destroyed during the run is skipped. as_const keeps the loop from detaching the Qt
    // container.
    for (const QPointer<QWidget>& widget : std::as_const(lockedInputs_))
        if (widget) widget->setEnabled(true);
    // Emptied so that the next run starts its own record and does not enable widgets from this
    // one.
    lockedInputs_.clear();
}

void Multilayer::testRecall() { routes().openPostTraining(); }

namespace {

// The shortest text that reads back to the same double, with the system's
// decimal separator, so a loaded setting goes on unchanged through its box.
QString exactText(double value)
{
    // QString::number writes a point whatever the system's locale, so 0.125 becomes "0.125" and
    // then "0,125" where the separator is a comma, the form the page's number boxes use.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    return text.replace(QStringLiteral("."), QString::fromStdString(systemSeparators().Decimal));
}

}   // namespace

// Brings the controls into line with a state filled from a file. It relies on setChecked not
// running the click handlers: chooseNetworkType would replace the stored learning rate, and the
// default starts would replace the stored ranges.
void Multilayer::showOpenedNetwork()
{
    const auto type = std::find_if(
        NetworkTypeChoices.begin(), NetworkTypeChoices.end(),
        [this](const NetworkTypeChoice& choice) { return state_.NetworkType == choice.networkType; });
    // The distance from the start of the table is the button's index, so "Hybrid2" ticks button 3.
    // A type that is not in the table leaves the buttons as they are.
    if (type != NetworkTypeChoices.end())
        unitTypeOptions_[std::size_t(type - NetworkTypeChoices.begin())]->setChecked(true);
    hiddenUnitsBox_->setText(QString::number(state_.NumHidden));
    (state_.DirectConnections ? connectionYes_ : connectionNo_)->setChecked(true);
    lRateBox_->setText(exactText(state_.LearningRate));
    {
        // The slider moves in hundredths and the box may hold a finer value. With signals on, a
        // rate of 0.125 would be replaced in the box by the slider's nearest step.
        const QSignalBlocker quiet(lRateSlider_);
        lRateSlider_->setValue(sliderPosition(state_.LearningRate));
    }
    (state_.FreezeThresholds ? optionFreeze_ : optionNoFreeze_)->setChecked(true);
    (state_.RandomizeOrder ? optionRandom_ : optionNotRandom_)->setChecked(true);
    // The state holds the range and not which button was chosen, so the choice is worked out from
    // the values. A range the user typed as 0 to 0.1 of both signs therefore shows as the default;
    // any other maximum, however close to 0.1, shows as user defined.
    const bool defaultWeights =
        state_.MinStartWeight == 0 && state_.MaxStartWeight == 0.1 && state_.WeightSign == "Both";
    (defaultWeights ? optionDefaultWts_ : optionNoDefaultWts_)->setChecked(true);
    // The default threshold range is the single value 0, unlike that of the weights.
    const bool defaultBias =
        state_.MinStartBias == 0 && state_.MaxStartBias == 0 && state_.BiasSign == "Both";
    (defaultBias ? optionDefaultBias_ : optionNoDefaultBias_)->setChecked(true);
    stoppingRules_[0]->setChecked(state_.StopAtMaxEpochs);
    stoppingRules_[1]->setChecked(state_.StopOnAllHits);
    printSweepsBox_->setText(QString::number(state_.PrintInterval));
    minErrorBox_->setText(exactText(state_.HitCriterion));
    {
        // Blocked for the same reason as the rate slider, so a hit criterion finer than a
        // hundredth survives in its box.
        const QSignalBlocker quiet(minErrorSlider_);
        minErrorSlider_->setValue(sliderPosition(state_.HitCriterion));
    }
    showSeed();
    showStartSettings();
    showStatusFromState();
    showFileName();
    // An opened network can be tested or trained further at once, so the page offers what it
    // offers after a run.
    testRecall_->show();
    continue_->show();
}

void Multilayer::saveSettingsAsStudy()
{
    const QString title = QStringLiteral("Save Settings As A Study");
    // A study names the pattern file it trains on, so without a path there is nothing it could
    // refer to.
    if (state_.PatternFilePath.empty()) {
        messages().messageBox(
            QStringLiteral("No pattern file has been read from a file, so there is no study "
                           "to save."),
            MessageIcon::Exclamation, MessageButtons::Ok, title);
        return;
    }
    struct NumberBox {
        const QLineEdit* box;
        const char* what;
        // A pointer to the member that receives the number, so one loop can read, check and store
        // all the boxes.
        double batch::SetupSettings::*setting;
    };
    batch::SetupSettings settings;
    const NumberBox boxes[] = {
        {hiddenUnitsBox_, "the number of hidden units", &batch::SetupSettings::HiddenUnits},
        {lRateBox_, "the learning rate", &batch::SetupSettings::LearningRate},
        {sweepsBox_, "the maximum number of training epochs", &batch::SetupSettings::MaxEpochs},
        {printSweepsBox_, "the number of epochs between printouts", &batch::SetupSettings::PrintInterval},
        {minErrorBox_, "the minimum squared error of a hit", &batch::SetupSettings::HitCriterion},
    };
    for (const NumberBox& entry : boxes) {
        // The first box without a number ends the save before a file name is asked for, so no
        // partly filled study is written.
        const std::optional<double> number = numberInBox(entry.box->text());
        if (!number) {
            messages().messageBox(
                QStringLiteral("The box for %1 does not hold a number: \"%2\".\rThe settings "
                               "have not been saved.")
                    .arg(QString::fromLatin1(entry.what), entry.box->text()),
                MessageIcon::Exclamation, MessageButtons::Ok, title);
            return;
        }
        // The member pointer is taken from the entry first and then applied to settings: for the
        // rate box with 0.5 in it, this sets settings.LearningRate to 0.5.
        settings.*entry.setting = *number;
    }
    settings.PatternPath = state_.PatternFilePath;
    settings.NetworkType = state_.NetworkType;
    // The direct connections and the two rules are read from their controls because a click on
    // them does not reach the state; the options below come from the state, where their clicks
    // have already put them.
    settings.DirectConnections = connectionYes_->isChecked();
    settings.StopAtMaxEpochs = stoppingRules_[0]->isChecked();
    settings.StopOnAllHits = stoppingRules_[1]->isChecked();
    settings.FreezeThresholds = state_.FreezeThresholds;
    settings.RandomizeOrder = state_.RandomizeOrder;
    settings.WeightMin = state_.MinStartWeight;
    settings.WeightMax = state_.MaxStartWeight;
    settings.WeightSign = state_.WeightSign;
    settings.ThresholdMin = state_.MinStartBias;
    settings.ThresholdMax = state_.MaxStartBias;
    settings.ThresholdSign = state_.BiasSign;
    // Until starting weights have been drawn there is no seed to repeat, and the study is left
    // without one.
    if (state_.Start.Drawn) settings.RunSeed = state_.Start.RunSeed;

    // The file service is optional; without it there is no way to ask for a name, and the save
    // ends without a message.
    if (services().files == nullptr) return;
    // The state keeps the path as bytes in the file system's encoding, so it is decoded by Qt's
    // rule for file names and not as plain text.
    const QFileInfo patterns(QFile::decodeName(QByteArray::fromStdString(state_.PatternFilePath)));
    // Proposes a name beside the pattern file. The base name reaches up to the last dot, so
    // "xor.v2.txt" gives "xor.v2-study.toml".
    QString path = services().files->chooseFileToSave(
        this, title,
        patterns.absoluteDir().filePath(patterns.completeBaseName() + QStringLiteral("-study.toml")),
        QStringLiteral("Studies (*.toml)"));
    // An empty path means the user chose no file, which is not an error.
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".toml"))) path += QStringLiteral(".toml");
    // The result is a reason when saving fails and empty when it succeeds, so a message appears
    // only on failure.
    if (auto reason = SaveWholeFile(path, QByteArray::fromStdString(batch::OneConditionStudy(settings))))
        messages().messageBox(QStringLiteral("The study could not be saved as %1.\r%2")
                                  .arg(QDir::toNativeSeparators(path), *reason),
                              MessageIcon::Exclamation, MessageButtons::Ok, title);
}

void Multilayer::closeEvent(QCloseEvent* event)
{
    // The run is stopped before the base class handles the closing, so training does not go on
    // behind a page that is shutting down.
    runDriver_->stopNow();
    Page::closeEvent(event);
}

}   // namespace tolvane
