// Whole-epoch paths: an epoch of online learning and the measurements over
// every pattern.

#include "EngineInternals.h"
#include "KernelSet.h"
#include "PublicStuff.h"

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
    // Learning a pattern and presenting the next one share the sweep over the
    // input-to-hidden weights when the network learns by rows.
    const FastPath path = ChooseFastPath(state);
    const bool fused = path.Way == Route::Rows && state.NumHidden > 0;
    const auto& order = state.PatternOrder;

    int p = order[1];
    MaybeFault fault = PresentPatternUnchecked(state, p);
    for (int slot = 1; !fault; ++slot) {
        const bool last = slot == numPatterns;
        if (fused && !last) {
            const int next = order[slot + 1];
            fault = path.Kernels->TrainByRows(state, path.Kinds, next);
            if (fault) break;
            p = next;
            NotePresented(state, p);
            fault = path.Kernels->PresentFromSummedInputs(state, p, path.Kinds);
            continue;
        }
        fault = TrainPatternUnchecked(state);
        if (fault || last) break;
        p = order[slot + 1];
        fault = PresentPatternUnchecked(state, p);
    }
    if (fault) fault->Pattern = p;
    return fault;
}

namespace {

// Adds pattern p's hits and squared errors, as the units hold them after its
// presentation (the caller has checked the shapes); a total SSE that is no longer finite is a fault of `operation`.
MaybeFault AddPatternScore(const NetworkState& state, int p, const char* operation, int& hits, double& sse)
{
    hits += PatternHits(state);
    sse += PatternSSE(state);
    if (NotFinite(sse)) {
        MaybeFault fault = MakeFault(sse, operation, FaultLayer::None, 0);
        fault->Pattern = p;
        return fault;
    }
    return {};
}

MaybeFault PresentAndScore(NetworkState& state, int p, const char* operation, int& hits, double& sse)
{
    if (auto fault = PresentPatternUnchecked(state, p)) {
        fault->Pattern = p;
        return fault;
    }
    return AddPatternScore(state, p, operation, hits, sse);
}

}   // namespace

MaybeFault MeasureNetwork(NetworkState& state)
{
    if (auto fault = ShapeFault(state, "MeasureNetwork")) return fault;
    int hits = 0;
    double sse = 0;
    int next = 1;
    const FastPath path = ChooseFastPath(state);
    // The last pattern goes through PresentPattern below, so the units are left
    // holding it as the rules leave them; should a value stop being finite the
    // rest go one by one, so a fault names its unit and pattern.
    if (path.Way != Route::UnitByUnit && state.NumPatterns > 1)
        next = path.Kernels->MeasureTogether(state, path.Kinds, hits, sse);
    for (int p = next; p <= state.NumPatterns; ++p)
        if (auto fault = PresentAndScore(state, p, "MeasureNetwork", hits, sse)) return fault;
    state.HitCount = static_cast<std::int16_t>(hits);
    state.TotalSSE = sse;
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
    int hits = 0;
    double sse = 0;
    for (int p = 1; p <= state.NumPatterns; ++p) {
        if (auto fault = PresentAndScore(state, p, "MeasureResponses", hits, sse)) return fault;
        for (int k = 1; k <= state.NumOutputs; ++k)
            state.OutputResponses(p, k) = state.OutputUnits[k].Activity;
        for (int j = 1; j <= state.NumHidden; ++j)
            state.HiddenResponses(p, j) = state.HiddenUnits[j].Activity;
    }
    state.HitCount = static_cast<std::int16_t>(hits);
    state.TotalSSE = sse;
    return {};
}

}   // namespace tolvane
