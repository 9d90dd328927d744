#include "TrainingRun.h"

#include <cmath>
#include <limits>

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

bool IsMeasured(const NetworkState& state) { return !std::isnan(state.TotalSSE); }

void RebuildCurve(const NetworkState& state, ErrorCurve& curve)
{
    curve.Clear();
    if (!IsMeasured(state)) return;
    if (state.EpochCount > 0)
        for (int row = 1; row <= state.SSEHistoryCount; ++row) {
            const auto [epoch, sse] = state.SSEHistory[row];
            if (epoch > state.EpochCount) break;
            curve.Add(static_cast<std::int64_t>(epoch), sse);
        }
    curve.Add(state.EpochCount, state.TotalSSE);
}

bool CurveFollowsState(const NetworkState& state, const ErrorCurve& curve)
{
    if (curve.Empty()) return !IsMeasured(state);
    return curve.Last() == CurvePoint{state.EpochCount, state.TotalSSE};
}

TrainingRun::TrainingRun(NetworkState& state, ErrorCurve* curve) : state_(state), curve_(curve) {}

MaybeRunFault TrainingRun::Begin()
{
    if (state_.FreshStart) state_.EpochCount = 0;
    const LayerKeys keys = UnitTypesOfNetwork(state_.NetworkType);
    if (!keys.Output.empty()) SetLayerUnitType(state_, keys.Output, "Out");
    if (!keys.Hidden.empty()) SetLayerUnitType(state_, keys.Hidden, "Hidden");
    if (state_.EpochCount == 0) {
        // The history starts again: what it held belongs to another network
        // or problem, and must not outlive a fault here. The measurement is
        // the one made after every epoch, so a total SSE that is not finite
        // is a fault here too and never enters the history.
        state_.SSEHistoryCount = 0;
        if (curve_ != nullptr) curve_->Clear();
        if (auto fault = MeasureNetwork(state_)) return Failed(*fault, false);
        state_.SSEHistoryCount = 1;
        state_.SSEHistory[1] = {0, state_.TotalSSE};
        if (curve_ != nullptr) curve_->Add(0, state_.TotalSSE);
    } else if (!IsMeasured(state_)) {
        if (auto fault = MeasureNetwork(state_)) return Failed(*fault, false);
    }
    previousSSE_ = state_.TotalSSE;
    // A continued run extends the curve of the network it continues.
    if (curve_ != nullptr && !CurveFollowsState(state_, *curve_)) RebuildCurve(state_, *curve_);
    return {};
}

MaybeRunFault TrainingRun::RunEpoch()
{
    ++state_.EpochCount;
    ++sincePrintout_;
    ++epochsThisRun_;
    if (auto fault = TrainEpoch(state_)) return Failed(*fault, true);
    if (auto fault = MeasureNetwork(state_)) return Failed(*fault, true);
    if (sincePrintout_ == state_.PrintInterval) Printout();
    if (state_.StopAtMaxEpochs && state_.EpochCount == state_.MaxEpochs) stopped_ = true;
    if (state_.StopOnAllHits && state_.HitCount == state_.NumTargets) stopped_ = true;
    return {};
}

// A fault leaves TotalSSE and HitCount as the last measurement set them: of a
// network since changed by learning, or of another network or problem.
RunFault TrainingRun::Failed(const ArithmeticFault& fault, bool whileLearning)
{
    state_.TotalSSE = std::numeric_limits<double>::quiet_NaN();
    state_.HitCount = 0;
    return {fault, state_.EpochCount, whileLearning && state_.LearningRate > 0};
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
    if (curve_ != nullptr) curve_->Add(state_.EpochCount, state_.TotalSSE);
}

RunStatus TrainingRun::Finish()
{
    RunStatus status = Counts();
    if (state_.EpochCount != 1) status.Change = printouts_ > 0 ? change_ : 0.0;
    status.HitsJudgement = HitsJudgement(state_);
    if (sincePrintout_ < state_.PrintInterval) AppendHistoryRow();
    if (curve_ != nullptr) curve_->Add(state_.EpochCount, state_.TotalSSE);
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
