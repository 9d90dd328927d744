#pragma once
// The jittered density plot page: every pattern's activity of one hidden unit
// as a dot, across at the activity and at a random height, so that activities
// many patterns share pile up into bands. "Darken" adds 25 more dots per
// pattern with fresh heights to darken the bands. It plots the responses of
// the network and problem it was opened for only (ExaminedNetwork.h); a plot
// drawn stays when they change.

#include "NetworkState.h"
#include "Page.h"

class QLabel;
class QLineEdit;
class QPushButton;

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
    void createLayout();
    void connectSignals();

    std::optional<int> chosenUnit();
    void newPlot();
    void darken();

    NetworkState& state_;
    const StateGeneration openedFor_;
    bool plotted_ = false;

    QLabel* instructions_ = nullptr;
    QLabel* noHiddenNote_ = nullptr;
    QLineEdit* unitBox_ = nullptr;
    SpinButtons* unitUpDown_ = nullptr;
    QPushButton* patternOk_ = nullptr;
    JitterCanvas* myJitter_ = nullptr;
    QPushButton* darken_ = nullptr;
    QPushButton* close_ = nullptr;
};

}   // namespace tolvane
