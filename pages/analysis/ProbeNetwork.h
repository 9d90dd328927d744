#pragma once
// The probe page: presents one training pattern at a time to the trained
// network and adds a block with its inputs, the outputs, the desired outputs
// and the errors to a text window, newest block first. The window can be
// printed or cleared. It probes the network and problem it was opened for
// only (ExaminedNetwork.h); its text stays and prints under that problem's
// file name.

#include "NetworkState.h"
#include "Page.h"

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolvane {

class PrintService;
class SpinButtons;

class ProbeNetwork : public Page {
    Q_OBJECT

public:
    ProbeNetwork(const PageServices& services, NetworkState& state, PrintService& printing);

    // The window's text exactly as built, CR LF line ends and all.
    const QString& resultsText() const { return results_; }
    // The problem and network the page probes.
    StateGeneration openedFor() const { return openedFor_; }

protected:
    void onLoad() override;

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void probe();
    void clearText();
    void printResults();
    void showResults();

    NetworkState& state_;
    PrintService& printing_;
    const StateGeneration openedFor_;
    const std::string patternFileName_;
    QString results_;

    QLabel* title_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLineEdit* patternBox_ = nullptr;
    SpinButtons* patternUpDown_ = nullptr;
    QPushButton* patternOk_ = nullptr;
    QPlainTextEdit* resultsTextBox_ = nullptr;
    QPushButton* printResults_ = nullptr;
    QPushButton* clearText_ = nullptr;
    QPushButton* close_ = nullptr;
};

}   // namespace tolvane
