/*
 * Drives training one epoch at a time and turns the state's counts and errors into status texts
 * and SSE history rows. Begin sets the unit types and the error that the first change is measured
 * from, and has to succeed before RunEpoch is called. RunEpoch trains, measures, prints when the
 * interval is full and then applies the stop tests, whose result the caller reads through Stopped.
 * Finish builds the closing status from the same state.
 */
#include "TrainingRun.h"

#include "NumberText.h"

namespace tolvane {

namespace {

MaybeFault SumOfSquaredErrors(NetworkState& state, double& sum)
{
    sum = 0;
    for (int p = 1; p <= state.NumPatterns; ++p) {
        if (auto fault = PresentPattern(state, p)) {
            // The fault is stamped with the pattern being presented, and the sum is then only
            // partial.
            fault->Pattern = p;
            return fault;
        }
        sum += PatternSSE(state);
    }
    return {};
}

std::string Misses(const NetworkState& state, const NumberSeparators& separators)
{
    return "Misses: "
        + FormatStandard(state.NumTargets - state.HitCount, separators.Decimal, separators.Group);
}

std::string Hits(const NetworkState& state, const NumberSeparators& separators)
{
    return "  Hits: " + FormatStandard(state.HitCount, separators.Decimal, separators.Group);
}

Shade HitsShade(const NetworkState& state)
{
    return state.HitCount == state.NumTargets ? Shade::Green : Shade::Red;
}

}   // namespace

StatusTexts StatusOfState(const NetworkState& state, const NumberSeparators& separators)
{
    StatusTexts boxes;
    boxes.Text[1] = "Epochs: " + std::to_string(state.EpochCount);
    boxes.Text[2] = "Total SSE: " + FormatStandard(state.TotalSSE, separators.Decimal, separators.Group);
    // The boxes not given a shade here stay at Keep, the zero value of the enum.
    boxes.Background[3] = Shade::ButtonFace;
    boxes.Background[4] = HitsShade(state);
    boxes.Text[4] = Hits(state, separators);
    boxes.Text[5] = Misses(state, separators);
    return boxes;
}

TrainingRun::TrainingRun(NetworkState& state, NumberSeparators separators)
    : state_(state), separators_(std::move(separators))
{
}

MaybeFault TrainingRun::Begin()
{
    if (state_.FreshStart) state_.EpochCount = 0;
    const LayerKeys keys = UnitTypesOfNetwork(state_.NetworkType);
    // The types must be in place before the untrained error is summed below, since a unit's
    // activity depends on its kind. An unknown network type yields empty keys and leaves the units
    // as they are.
    if (!keys.Output.empty()) SetLayerUnitType(state_, keys.Output, "Out");
    if (!keys.Hidden.empty()) SetLayerUnitType(state_, keys.Hidden, "Hidden");
    if (state_.EpochCount == 0) {
        double untrained = 0;
        if (auto fault = SumOfSquaredErrors(state_, untrained)) return fault;
        state_.SSEHistoryCount = 1;
        // Row 1 holds epoch 0, so the rows of trained epochs start at 2.
        state_.SSEHistory[1] = {0, untrained};
        previousSSE_ = untrained;
    } else {
        // When continuing, the history is kept and the first change is measured from the total SSE
        // the state already holds.
        previousSSE_ = state_.TotalSSE;
    }
    return {};
}

MaybeFault TrainingRun::RunEpoch()
{
    // The counters rise before training, so an epoch that ends in a fault has still been counted.
    ++state_.EpochCount;
    ++sincePrintout_;
    ++epochsThisRun_;
    if (auto fault = TrainEpoch(state_)) return fault;
    if (auto fault = MeasureNetwork(state_)) return fault;
    // Must follow MeasureNetwork, whose results the printout shows. The counter belongs to this
    // run: with an interval of 10, a run continued from epoch 25 prints at 35.
    if (sincePrintout_ == state_.PrintInterval) Printout();
    // Compared with the network's total epoch count, not with the epochs of this run.
    if (state_.StopAtMaxEpochs && state_.EpochCount == state_.MaxEpochs) stopped_ = true;
    if (state_.StopOnAllHits && state_.HitCount == state_.NumTargets) stopped_ = true;
    if (stopRequested_) stopped_ = true;
    return {};
}

void TrainingRun::Printout()
{
    // The change spans the whole interval since the last printout: a fall from 2.5 to 2.0 gives
    // 0.5. It has to be taken before previousSSE_ is overwritten.
    change_ = previousSSE_ - state_.TotalSSE;
    previousSSE_ = state_.TotalSSE;
    sincePrintout_ = 0;
    ++printouts_;

    StatusTexts boxes;   // every box cleared
    boxes.Text[1] = EpochsText();
    boxes.Text[2] = SSEText();
    if (state_.EpochCount != 1) {
        // The error fell when the change is positive.
        boxes.Background[3] = change_ > 0 ? Shade::Green : Shade::Red;
        boxes.Text[3] = "Change in SSE: " + FormatScientific(change_, separators_.Decimal);
    }
    boxes.Text[4] = HitsText();
    boxes.Text[5] = MissesText();
    lastPrintout_ = boxes;
    AppendHistoryRow();
}

StatusTexts TrainingRun::Finish()
{
    StatusTexts boxes;
    boxes.Text[1] = EpochsText();
    boxes.Text[2] = SSEText();
    // The change of the last printout is repeated, not measured again; a run without a printout
    // shows zero.
    if (state_.EpochCount != 1)
        boxes.Text[3] =
            "Change in SSE: " + FormatScientific(printouts_ > 0 ? change_ : 0.0, separators_.Decimal);
    boxes.Background[4] = HitsShade(state_);
    boxes.Text[4] = HitsText();
    boxes.Text[5] = MissesText();
    if (sincePrintout_ < state_.PrintInterval) AppendHistoryRow();
    return boxes;
}

void TrainingRun::AppendHistoryRow()
{
    // Once the table is full, further rows are dropped and training goes on. Rows count from 1, so
    // the last one used is SSEHistoryRows.
    if (state_.SSEHistoryCount >= SSEHistoryRows) return;
    ++state_.SSEHistoryCount;
    state_.SSEHistory[state_.SSEHistoryCount] = {static_cast<double>(state_.EpochCount), state_.TotalSSE};
}

std::string TrainingRun::EpochsText() const { return "Epochs: " + std::to_string(state_.EpochCount); }

std::string TrainingRun::SSEText() const
{
    return "Total SSE: " + FormatStandard(state_.TotalSSE, separators_.Decimal, separators_.Group);
}

std::string TrainingRun::HitsText() const { return Hits(state_, separators_); }

std::string TrainingRun::MissesText() const { return Misses(state_, separators_); }

}   // namespace tolvane
