#pragma once
// Drives a training run without freezing the window: epochs run in slices of
// about 40 ms on the user-interface thread, and between slices the event loop
// repaints the page and takes a click on "Stop Training". The run itself
// (TrainingRun) decides every number, so the slicing changes none of them.

#include "TrainingRun.h"

#include <QObject>

#include <optional>

namespace tolvane {

class RunDriver : public QObject {
    Q_OBJECT

public:
    explicit RunDriver(QObject* parent = nullptr);

    // Begins a run over state and lets it go on in slices; a fault met while
    // beginning comes back at once and nothing runs. The run records its
    // printouts into curve when one is given.
    [[nodiscard]] MaybeRunFault start(NetworkState& state, ErrorCurve* curve = nullptr);

    bool running() const { return run_.has_value(); }

    // Ends the run at the next epoch boundary, as if a stop test fired there.
    void requestStop();

    // Ends the run now, between two epochs, as if a stop test fired; for a
    // window that closes during a run.
    void stopNow();

signals:
    // After a slice: the epochs trained in this run, and the newest printout
    // when the slice made one.
    void progressed(int epochsThisRun, const tolvane::RunStatus* newestPrintout);
    void finished(const tolvane::RunStatus& final);
    // The run stopped on an arithmetic fault.
    void failed(const tolvane::RunFault& fault);

private:
    void scheduleSlice();
    void runSlice();
    void finish();

    NetworkState* state_ = nullptr;
    std::optional<TrainingRun> run_;
    bool sliceScheduled_ = false;
};

}   // namespace tolvane
