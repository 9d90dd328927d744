#pragma once
// A training run of the setup page, epoch by epoch, without any window: the
// page starts it, asks for as many epochs as it likes between repaints, shows
// the status it hands back, and finishes it. Every number the run shows or
// records (printouts, SSE history, stop tests) is decided here, so a run driven
// in slices gives exactly what one uninterrupted loop gives. The run hands back
// numbers and judgements only; StatusText.h turns them into the boxes' texts.

#include "ErrorCurve.h"
#include "PublicStuff.h"

#include <cstdint>
#include <optional>

namespace tolvane {

// How a status box's colour follows its numbers.
enum class Judgement {
    Unchanged,   // leave the box's colour as it is
    Neutral,     // nothing judged (the page shows its button face)
    Good,        // the error fell, or every target is a hit (green)
    Bad,         // the error rose or stayed, or some target missed (red)
};

// What the five status boxes show: epochs, total SSE, change in SSE, hits and
// misses. Hits and misses are counts of targets.
struct RunStatus {
    std::int32_t Epochs = 0;
    double TotalSSE = 0;
    std::optional<double> Change;   // empty: the change box shows nothing
    int Hits = 0;
    int Misses = 0;
    Judgement ChangeJudgement = Judgement::Unchanged;
    Judgement HitsJudgement = Judgement::Unchanged;
};

// The boxes as the setup page shows them when it is activated over a network
// that stays in place: epochs, total SSE, hits (good when all are hits,
// otherwise bad) and misses from the state; the change box empty and unjudged.
RunStatus StatusOfState(const NetworkState& state);

// A fault that ended a run: the epoch count when it was met, and whether a
// smaller learning rate might have avoided it. Only a fault met while learning
// with a rate above 0 may be the rate's doing; one met before any learning
// step of the run (measuring the network as it stands) or with a rate of 0
// lies in the patterns or the weights themselves.
struct RunFault {
    ArithmeticFault Fault;
    std::int32_t Epoch = 0;
    bool SmallerRateMayHelp = false;
};
using MaybeRunFault = std::optional<RunFault>;

// Whether TotalSSE and HitCount hold a measurement of the network as it
// stands. A run that meets a fault leaves TotalSSE NaN and HitCount 0: the
// network it leaves has no total SSE, and the numbers of an earlier network or
// problem must not pass for its own.
bool IsMeasured(const NetworkState& state);

// Makes the curve the state's record of the network in place: empty before
// any measurement; at epoch 0 its total SSE alone; otherwise the SSE history's
// rows up to the epoch count, and the network's own total SSE at the end when
// the history stopped short of it (full, or a run cut short).
void RebuildCurve(const NetworkState& state, ErrorCurve& curve);

// Whether the curve ends where the network in place stands: its last point is
// the state's epoch count and total SSE.
bool CurveFollowsState(const NetworkState& state, const ErrorCurve& curve);

class TrainingRun {
public:
    // curve, when given, receives the run's total SSE at epoch 0 (cleared
    // first, as the history restarts), at every printout and at the end.
    explicit TrainingRun(NetworkState& state, ErrorCurve* curve = nullptr);

    // Starts the run: a fresh start counts epochs from 0; the units get their
    // types from the network type; at epoch 0 the network is measured
    // (MeasureNetwork: HitCount and TotalSSE) and the SSE history restarts with
    // its total SSE. A continued run over a network left unmeasured by a fault
    // is measured too, so that its first change in SSE has a base. A fault
    // here leaves nothing trained, and at epoch 0 an empty history.
    [[nodiscard]] MaybeRunFault Begin();

    // One epoch: order, online learning, measurement in file order, the
    // printout and history row every print interval, and the stop tests.
    [[nodiscard]] MaybeRunFault RunEpoch();

    // True once a stop test fired or a stop was requested.
    bool Stopped() const { return stopped_; }

    // Ends the run at the epoch boundary where the request is seen, as if a
    // stop test had fired after the last epoch: no further epoch runs.
    void RequestStop() { stopped_ = true; }

    // The final printout, and the closing history row: appended whenever the
    // epochs since the last printout are fewer than the print interval, which
    // after a printout epoch (count reset to 0) records that epoch twice.
    RunStatus Finish();

    // The status of the last printout; PrintoutCount() tells how many this run made.
    const RunStatus& LastPrintout() const { return lastPrintout_; }
    int PrintoutCount() const { return printouts_; }

    // Epochs trained since Begin, for the progress bar.
    int EpochsThisRun() const { return epochsThisRun_; }

private:
    RunFault Failed(const ArithmeticFault& fault, bool whileLearning);
    void Printout();
    void AppendHistoryRow();
    RunStatus Counts() const;

    NetworkState& state_;
    ErrorCurve* curve_ = nullptr;
    double previousSSE_ = 0;
    double change_ = 0;
    int sincePrintout_ = 0;
    int printouts_ = 0;
    int epochsThisRun_ = 0;
    bool stopped_ = false;
    RunStatus lastPrintout_;
};

}   // namespace tolvane
