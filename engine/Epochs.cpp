// Whole-epoch paths: an epoch of online learning and the measurements over
// every pattern.

#include "Epochs.h"

#include "ForwardPass.h"
#include "KernelDispatch.h"
#include "Learning.h"
#include "ShapeCheck.h"
#include "StartAndOrder.h"
#include "UnitRules.h"

namespace tolvane {

MaybeFault TrainEpoch(NetworkState& state)
{
    if (auto fault = ShapeFault(state, "TrainEpoch")) return fault;
    if (state.PatternOrder.size() != static_cast<std::size_t>(state.NumPatterns) + 1)
        return ArithmeticFault{FaultKind::MismatchedSizes, "TrainEpoch", FaultLayer::None, 0, 0};
    MarkNetworkChanged(state);
    SetPatternOrder(state);
    const int numPatterns = state.NumPatterns;
    if (numPatterns == 0) return {};
    const PathChoice path = ChoosePath(state);
    const auto& order = state.PatternOrder;

    int p = order[1];
    MaybeFault fault = PresentPatternUnchecked(state, p);
    if (path.Way == Route::Rows && state.NumHidden > 0) {
        // The kernels take the epoch from the first slot on, handing a pattern
        // back only when its presentation may meet a fault.
        for (int slot = 1; !fault;) {
            const EpochRun run = path.Kernels->TrainInOrder(state, path.Kinds, slot);
            if (run.Slot == 0) return {};
            p = order[run.Slot];
            fault = run.Fault ? run.Fault : PresentPatternUnitByUnit(state, p);
            slot = run.Slot;
        }
    } else {
        for (int slot = 1; !fault; ++slot) {
            fault = TrainPatternUnchecked(state);
            if (fault || slot == numPatterns) break;
            p = order[slot + 1];
            fault = PresentPatternUnchecked(state, p);
        }
    }
    if (fault) fault->Pattern = p;
    return fault;
}

namespace {

// Presents pattern p and adds its score, as the units hold it, into the
// total (the caller has checked the shapes); a total SSE that is no longer
// finite is a fault of `operation`.
MaybeFault PresentAndScore(NetworkState& state, int p, const char* operation, rules::Score& total)
{
    MaybeFault fault = PresentPatternUnchecked(state, p);
    if (!fault) {
        rules::AddScore(total, rules::Score{PatternSSE(state), PatternHits(state)});
        if (NotFinite(total.SSE)) fault = MakeFault(total.SSE, operation, FaultLayer::None, 0);
    }
    if (fault) fault->Pattern = p;
    return fault;
}

void SetTotals(NetworkState& state, const rules::Score& total)
{
    state.HitCount = static_cast<std::int16_t>(total.Hits);
    state.TotalSSE = total.SSE;
}

}   // namespace

MaybeFault MeasureNetwork(NetworkState& state)
{
    if (auto fault = ShapeFault(state, "MeasureNetwork")) return fault;
    rules::Score total;
    int next = 1;
    const PathChoice path = ChoosePath(state);
    // The last pattern goes through PresentPattern below, so the units are left
    // holding it as the rules leave them; should a value stop being finite the
    // rest go one by one, so a fault names its unit and pattern.
    if (path.Way != Route::UnitByUnit && state.NumPatterns > 1)
        next = path.Kernels->MeasureTogether(state, path.Kinds, total);
    for (int p = next; p <= state.NumPatterns; ++p)
        if (auto fault = PresentAndScore(state, p, "MeasureNetwork", total)) return fault;
    SetTotals(state, total);
    return {};
}

namespace {

// The response arrays take the shape of the problem and network in place: a
// network may be measured before anything sized them for it (right after its
// patterns were read, the hidden responses have no columns yet).
void SizeResponses(NetworkState& state)
{
    const auto fit = [&state](Array2D<double>& responses, int units) {
        if (responses.LastRow() != state.NumPatterns || responses.LastColumn() != units)
            responses.Dimension(state.NumPatterns, units);
    };
    fit(state.OutputResponses, state.NumOutputs);
    fit(state.HiddenResponses, state.NumHidden);
}

}   // namespace

MaybeFault MeasureResponses(NetworkState& state)
{
    if (auto fault = ShapeFault(state, "MeasureResponses")) return fault;
    SizeResponses(state);
    rules::Score total;
    for (int p = 1; p <= state.NumPatterns; ++p) {
        if (auto fault = PresentAndScore(state, p, "MeasureResponses", total)) return fault;
        for (int k = 1; k <= state.NumOutputs; ++k)
            state.OutputResponses(p, k) = state.OutputUnits[k].Activity;
        for (int j = 1; j <= state.NumHidden; ++j)
            state.HiddenResponses(p, j) = state.HiddenUnits[j].Activity;
    }
    SetTotals(state, total);
    return {};
}

}   // namespace tolvane
