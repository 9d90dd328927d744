#pragma once
// The SSE chart page: the learning curve of the last run, one bar per row of
// the SSE history, labelled with its epoch number. Built once, when the page
// is loaded; it does not follow later changes to the history. The chart can be
// copied to the clipboard and printed.

#include "NetworkState.h"
#include "Page.h"

class QBarCategoryAxis;
class QBarSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QPushButton;

namespace tolvane {

class PrintService;

class PlotSSEdata : public Page {
    Q_OBJECT

public:
    PlotSSEdata(const PageServices& services, NetworkState& state, PrintService& printing);

    QChartView* chartView() const { return sseGraph_; }
    // The problem and network whose history the chart was built from.
    StateGeneration openedFor() const { return openedFor_; }

protected:
    void onLoad() override;

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void buildChart();
    void addBarAxes(const std::vector<std::string>& labels);
    void addValueAxis(const std::vector<double>& values);
    void printGraph();

    NetworkState& state_;
    PrintService& printing_;
    const StateGeneration openedFor_;

    QChartView* sseGraph_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    QPushButton* printThisGraph_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* hint_ = nullptr;
};

}   // namespace tolvane
