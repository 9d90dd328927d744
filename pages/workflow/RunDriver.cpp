#include "RunDriver.h"

#include <QElapsedTimer>
#include <QTimer>

namespace tolvane {

namespace {

// Long enough that the repaint between slices costs little of the engine's
// speed, short enough that the page follows the run about 25 times a second.
constexpr qint64 SliceNanoseconds = 40'000'000;
constexpr qint64 YoungSliceNanoseconds = 1'000'000;

}   // namespace

RunDriver::RunDriver(QObject* parent) : QObject(parent) {}

MaybeRunFault RunDriver::start(NetworkState& state, ErrorCurve* curve)
{
    state_ = &state;
    run_.emplace(state, curve);
    if (auto fault = run_->Begin()) {
        run_.reset();
        return fault;
    }
    scheduleSlice();
    return {};
}

void RunDriver::requestStop()
{
    if (run_) run_->RequestStop();
}

void RunDriver::stopNow()
{
    if (run_) finish();
}

void RunDriver::scheduleSlice()
{
    if (sliceScheduled_) return;
    sliceScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        sliceScheduled_ = false;
        if (run_) runSlice();
    });
}

void RunDriver::runSlice()
{
    const int printoutsBefore = run_->PrintoutCount();
    QElapsedTimer clock;
    clock.start();
    // Reading the clock after every epoch would cost a small network a few
    // per cent of its speed: while a slice is young the clock is read ever
    // more rarely, so that a slice overshoots by well under a millisecond.
    int stride = 1;
    int sinceReading = 0;
    while (!run_->Stopped()) {
        if (auto fault = run_->RunEpoch()) {
            run_.reset();
            emit failed(*fault);
            return;
        }
        if (++sinceReading < stride) continue;
        sinceReading = 0;
        const qint64 elapsed = clock.nsecsElapsed();
        if (elapsed >= SliceNanoseconds) break;
        if (elapsed < YoungSliceNanoseconds) stride *= 2;
    }

    const bool printed = run_->PrintoutCount() != printoutsBefore;
    emit progressed(run_->EpochsThisRun(), printed ? &run_->LastPrintout() : nullptr);
    if (!run_)   // stopped from a slot of progressed
        return;
    if (run_->Stopped())
        finish();
    else
        scheduleSlice();
}

void RunDriver::finish()
{
    const RunStatus final = run_->Finish();
    run_.reset();
    emit finished(final);
}

}   // namespace tolvane
