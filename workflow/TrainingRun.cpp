#include "TrainingRun.h"

namespace tolvane {

namespace {

Judgement HitsJudgement(const NetworkState& state)
{
    return state.HitCount == state.NumTargets ? Judgement::Good : Judgement::Bad;
}

// Epochs, total SSE, hits and misses as the state holds them; no change, nothing judged.
RunStatus CountsOf(const NetworkState& state)
{
    RunStatus status;
    status.Epochs = state.EpochCount;
    status.TotalSSE = state.TotalSSE;
    status.Hits = state.HitCount;
    status.Misses = state.NumTargets - state.HitCount;
    return status;
}

}   // namespace

RunStatus StatusOfState(const NetworkState& state)
{
    RunStatus status = CountsOf(state);
    status.ChangeJudgement = Judgement::Neutral;
    status.HitsJudgement = HitsJudgement(state);
    return status;
}

TrainingRun::TrainingRun(NetworkState& state) : state_(state) {}

MaybeFault TrainingRun::Begin()
{
    if (state_.FreshStart) state_.EpochCount = 0;
    const LayerKeys keys = UnitTypesOfNetwork(state_.NetworkType);
    if (!keys.Output.empty()) SetLayerUnitType(state_, keys.Output, "Out");
    if (!keys.Hidden.empty()) SetLayerUnitType(state_, keys.Hidden, "Hidden");
    if (state_.EpochCount == 0) {
        // The same measurement as after every epoch, so a total SSE that is
        // not finite is a fault here too and never enters the history.
        if (auto fault = MeasureNetwork(state_)) return fault;
        state_.SSEHistoryCount = 1;
        state_.SSEHistory[1] = {0, state_.TotalSSE};
        previousSSE_ = state_.TotalSSE;
    } else {
        previousSSE_ = state_.TotalSSE;
    }
    return {};
}

MaybeFault TrainingRun::RunEpoch()
{
    ++state_.EpochCount;
    ++sincePrintout_;
    ++epochsThisRun_;
    if (auto fault = TrainEpoch(state_)) return fault;
    if (auto fault = MeasureNetwork(state_)) return fault;
    if (sincePrintout_ == state_.PrintInterval) Printout();
    if (state_.StopAtMaxEpochs && state_.EpochCount == state_.MaxEpochs) stopped_ = true;
    if (state_.StopOnAllHits && state_.HitCount == state_.NumTargets) stopped_ = true;
    return {};
}

void TrainingRun::Printout()
{
    change_ = previousSSE_ - state_.TotalSSE;
    previousSSE_ = state_.TotalSSE;
    sincePrintout_ = 0;
    ++printouts_;

    RunStatus status = Counts();
    if (state_.EpochCount != 1) {
        status.Change = change_;
        // The error fell when the change is positive.
        status.ChangeJudgement = change_ > 0 ? Judgement::Good : Judgement::Bad;
    }
    lastPrintout_ = status;
    AppendHistoryRow();
}

RunStatus TrainingRun::Finish()
{
    RunStatus status = Counts();
    if (state_.EpochCount != 1) status.Change = printouts_ > 0 ? change_ : 0.0;
    status.HitsJudgement = HitsJudgement(state_);
    if (sincePrintout_ < state_.PrintInterval) AppendHistoryRow();
    return status;
}

void TrainingRun::AppendHistoryRow()
{
    if (state_.SSEHistoryCount >= SSEHistoryRows) return;
    ++state_.SSEHistoryCount;
    state_.SSEHistory[state_.SSEHistoryCount] = {static_cast<double>(state_.EpochCount), state_.TotalSSE};
}

RunStatus TrainingRun::Counts() const { return CountsOf(state_); }

}   // namespace tolvane
