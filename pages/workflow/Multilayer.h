#pragma once
// The setup page. The user chooses the network type, the hidden units, direct
// connections, the learning rate, how weights and thresholds start, whether
// thresholds train, the pattern order and when training ends, and watches the
// run in the status boxes.
//
// How the page meets the state:
// - Loading applies the defaults, so every new problem starts from them; for a
//   fresh problem (FreshStart set) it also dimensions the layers and weights.
//   A page still loaded keeps what the user chose.
// - Option buttons write their setting into the state when clicked. The number
//   boxes, the check boxes and the connection choice are only read when
//   training starts.
// - Every activation redraws the start-range labels and the status boxes from
//   the state: this is how the start-range pages and the post-training page,
//   which close above this page, hand their results back.
//
// The training run: "Start Training" and "Continue Training" check the
// settings and run epochs in slices (RunDriver), so the page repaints, shows
// each printout as it comes and offers "Stop Training"; meanwhile every other
// input of this page and every other page is disabled. Closing the window
// during a run stops it first.

#include "ErrorCurve.h"
#include "Page.h"
#include "StatusBoxes.h"

#include <QList>
#include <QPointer>

#include <array>
#include <optional>

#include "RandomGenerator.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tolvane {

class LiveCurvePanel;
class RunDriver;
class SpinButtons;
struct ArithmeticFault;
struct SettingsMessage;
struct SettingsResult;
struct NetworkState;

class Multilayer : public Page {
    Q_OBJECT

public:
    Multilayer(const PageServices& services, NetworkState& state);

    NetworkState& state() const { return state_; }
    StatusBoxes& statusBoxes() { return statusBoxes_; }
    // The total SSE of the printouts so far, drawn beside the status boxes.
    const ErrorCurve& errorCurve() const { return curve_; }
    LiveCurvePanel* curvePanel() const { return curvePanel_; }

    bool trainingRunning() const;

    // The page over a network opened from a file: its controls show the
    // network's settings (in place of the defaults loading gave them) and the
    // status boxes where it stands, and training can continue.
    void showOpenedNetwork();

    // "Save Settings As A Study...": the settings as the page holds them,
    // with the pattern file and the seed of the network in place, written
    // as a study of one condition for tolvane-batch.
    void saveSettingsAsStudy();

protected:
    void onLoad() override;
    void onActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The training run's buttons.
    void startTraining(std::optional<Seed> seed = std::nullopt);
    void repeatARun();
    void resetToStartingWeights();
    void showSeed();
    void continueTraining();
    void testRecall();
    void stopTraining();

    enum class RunKind { Start, Continue };
    bool checkSettings(RunKind kind);
    bool dimensionLayers();
    void showMessage(const SettingsMessage& message);
    void setBack(const SettingsResult& result);
    void runTraining();
    void showProgress(int epochsThisRun, const RunStatus* newestPrintout);
    void showFinalPrintout(const RunStatus& final);
    void reportFault(const RunFault& fault);
    void endRun();
    void lockInputs();
    void unlockInputs();

    // Controls the training run reads and drives.
    QLineEdit* hiddenUnitsBox_ = nullptr;
    QRadioButton* connectionYes_ = nullptr;
    QLineEdit* lRateBox_ = nullptr;
    std::array<QCheckBox*, 2> stoppingRules_{};   // Check1(0..1): maximum epochs, all hits
    QLineEdit* sweepsBox_ = nullptr;
    QLineEdit* printSweepsBox_ = nullptr;
    QLineEdit* minErrorBox_ = nullptr;
    QProgressBar* epochProgress_ = nullptr;
    QPushButton* startTraining_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* testRecall_ = nullptr;
    QPushButton* stopTraining_ = nullptr;
    QLabel* seedLabel_ = nullptr;
    QLineEdit* repeatSeedBox_ = nullptr;
    QPushButton* repeatRun_ = nullptr;
    QPushButton* resetStartWeights_ = nullptr;
    RunDriver* runDriver_ = nullptr;
    // False while the layers of the problem could not be dimensioned (memory).
    bool layersDimensioned_ = true;
    // What a run disabled, to enable again when it ends.
    QList<QPointer<QWidget>> lockedInputs_;

    void createControls();
    void createNetworkControls(QWidget* page);
    void createStartAndOrderControls(QWidget* page);
    void createEndingControls(QWidget* page);
    void createSettingsLabels(QWidget* page);
    void createRunControls(QWidget* page);
    void createLayout();
    void connectSignals();
    void describeControls();

    void applyDefaults();
    void showStartSettings();
    void showStatusFromState();
    void showCurveFromState();
    void showFileName();

    void chooseNetworkType(int index);
    void useDefaultWeightStarts();
    void useDefaultThresholdStarts();
    void openWeightStart();
    void openBiasStart();

    NetworkState& state_;

    QLabel* heading_ = nullptr;
    QLabel* fileLabel_ = nullptr;

    QGroupBox* unitTypeFrame_ = nullptr;
    std::array<QRadioButton*, 4> unitTypeOptions_{};
    QGroupBox* hiddenUnitFrame_ = nullptr;
    SpinButtons* hiddenUnitsUpDown_ = nullptr;
    QLabel* connectionLabel_ = nullptr;
    QWidget* connectionChoice_ = nullptr;
    QRadioButton* connectionNo_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    QSlider* lRateSlider_ = nullptr;

    QGroupBox* weightStartFrame_ = nullptr;
    QRadioButton* optionDefaultWts_ = nullptr;
    QRadioButton* optionNoDefaultWts_ = nullptr;
    QGroupBox* thresholdStartFrame_ = nullptr;
    QRadioButton* optionDefaultBias_ = nullptr;
    QRadioButton* optionNoDefaultBias_ = nullptr;
    QGroupBox* thresholdTrainingFrame_ = nullptr;
    QRadioButton* optionFreeze_ = nullptr;
    QRadioButton* optionNoFreeze_ = nullptr;
    QGroupBox* orderFrame_ = nullptr;
    QRadioButton* optionRandom_ = nullptr;
    QRadioButton* optionNotRandom_ = nullptr;

    QGroupBox* convergenceFrame_ = nullptr;
    QLabel* maxSweepsLabel_ = nullptr;
    SpinButtons* sweepsUpDown_ = nullptr;
    QLabel* printSweepsLabel_ = nullptr;
    SpinButtons* printSweepsUpDown_ = nullptr;
    QLabel* minErrorLabel_ = nullptr;
    QSlider* minErrorSlider_ = nullptr;

    QLabel* weightTitle_ = nullptr;
    QLabel* maxWtLabel_ = nullptr;
    QLabel* minWtLabel_ = nullptr;
    QLabel* wtSignLabel_ = nullptr;
    QLabel* biasTitle_ = nullptr;
    QLabel* maxBiasLabel_ = nullptr;
    QLabel* minBiasLabel_ = nullptr;
    QLabel* biasSignLabel_ = nullptr;

    StatusBoxes statusBoxes_;
    ErrorCurve curve_;
    LiveCurvePanel* curvePanel_ = nullptr;
    QPushButton* exit_ = nullptr;

    // Decoration: Line1..Line6 separate the groups, Line7(0..3) frame the
    // status boxes.
    std::array<QFrame*, 7> separatorLines_{};   // index 0 unused
    std::array<QFrame*, 4> statusBoxLines_{};
};

}   // namespace tolvane
