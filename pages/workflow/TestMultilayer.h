#pragma once
// The post-training page, opened by "Test Recall" above the setup page. Each
// time it is shown it presents every pattern to the trained network and keeps
// the responses, hits and total SSE in the state, where the analysis pages and
// the reports read them. Two lists offer ways to examine the network and ways
// to go on; a list answers a double-click or Enter on the item selected, and
// nothing is selected when the page opens. Beside "Exit Program" the page
// shows the network's seed and offers to save the network.

#include "NetworkState.h"
#include "Page.h"

#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tolvane {

class TestMultilayer : public Page {
    Q_OBJECT

public:
    TestMultilayer(const PageServices& services, NetworkState& state);

protected:
    void onLoad() override;
    void onActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createLayout();

    void computeResponses();
    void examine(int item);
    bool summaryMayBeBuilt();
    void createExcelSummary();
    void showSummaryProgress(int step);
    void setChoicesEnabled(bool enabled);
    void goOn(int item);
    void exitProgram();
    void saveNetwork();
    static int selectedItem(const QListWidget* list);

    NetworkState& state_;
    bool buildingSummary_ = false;   // responses stay as they are while a summary reads them
    // The problem and network the responses were last measured for.
    std::optional<StateGeneration> measuredFor_;

    QLabel* examineLabel_ = nullptr;
    QListWidget* testList_ = nullptr;
    QLabel* goOnLabel_ = nullptr;
    QListWidget* continueList_ = nullptr;
    QLabel* orLabel_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* decisionSurface_ = nullptr;
    QPushButton* weightPicture_ = nullptr;
    QLabel* seedLabel_ = nullptr;
    QPushButton* saveNetwork_ = nullptr;
    QProgressBar* excelProgressBar_ = nullptr;
    QLabel* feedBackLabel_ = nullptr;
};

}   // namespace tolvane
