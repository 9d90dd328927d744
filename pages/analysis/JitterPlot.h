#pragma once
// The jittered density plot page: every pattern's activity of one hidden unit
// as a dot, across at the activity and at a random height, so that activities
// many patterns share pile up into bands. "Darken" adds 25 more dots per
// pattern with fresh heights to darken the bands. "Find Bands" finds the
// bands of the plotted unit (ActivityBands), marks them under the dots and
// lists their patterns beside the plot, to copy or save as CSV. It plots the
// responses of the network and problem it was opened for only
// (ExaminedNetwork.h); a plot drawn stays when they change.

#include "ActivityBands.h"
#include "NetworkState.h"
#include "Page.h"

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tolvane {

class JitterCanvas;
class SpinButtons;

class JitterPlot : public Page {
    Q_OBJECT

public:
    JitterPlot(const PageServices& services, NetworkState& state);

    // The problem and network whose responses the page plots.
    StateGeneration openedFor() const { return openedFor_; }

protected:
    void onLoad() override;

private:
    void createControls();
    void createBandControls();
    void createLayout();
    QHBoxLayout* makeBandLayout();
    void connectSignals();

    std::optional<int> chosenUnit();
    void newPlot();
    void darken();
    void findBands();
    std::optional<double> chosenGap(const std::vector<double>& activities);
    bool plottedActivitiesUnchanged(const std::vector<double>& activities);
    void showBands(const std::vector<ActivityBand>& bands, double gap);
    void copyBands();
    void savePicture();
    void saveBands();

    NetworkState& state_;
    const StateGeneration openedFor_;
    bool plotted_ = false;
    // The unit and activities the dots were drawn from: bands are found only
    // while the state still holds them, so marks and list match the dots.
    int plottedUnit_ = 0;
    std::vector<double> plottedActivities_;
    TextTable bandTable_;

    QLabel* instructions_ = nullptr;
    QLabel* noHiddenNote_ = nullptr;
    QLineEdit* unitBox_ = nullptr;
    SpinButtons* unitUpDown_ = nullptr;
    QPushButton* patternOk_ = nullptr;
    JitterCanvas* myJitter_ = nullptr;
    QPushButton* darken_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* findBands_ = nullptr;
    QLabel* bandGapLabel_ = nullptr;
    QLineEdit* bandGapBox_ = nullptr;
    QWidget* bandPanel_ = nullptr;
    QLabel* bandSummary_ = nullptr;
    QTableWidget* bandList_ = nullptr;
    QPushButton* copyBands_ = nullptr;
    QPushButton* saveBands_ = nullptr;
    QPushButton* savePicture_ = nullptr;
};

}   // namespace tolvane
