#include "ForwardPass.h"

#include "Activation.h"
#include "KernelDispatch.h"
#include "ShapeCheck.h"
#include "UnitRules.h"

#include <algorithm>

namespace tolvane {

namespace {

// Step 4 or 7 for one unit: a net input that left the double range while it
// was summed is a fault of the presentation, whatever the unit's type.
MaybeFault ActivateSummedUnit(UnitRecord& unit, FaultLayer layer, int n)
{
    if (NotFinite(unit.NetInput)) return MakeFault(unit.NetInput, "PresentPattern", layer, n);
    return ActivateRecord(unit, layer, n);
}

}   // namespace

MaybeFault PresentPatternUnitByUnit(NetworkState& state, int p)
{
    const int numInputs = state.NumInputs;
    const int numHidden = state.NumHidden;
    const int numOutputs = state.NumOutputs;
    Layer& input = state.InputUnits;
    Layer& hidden = state.HiddenUnits;
    Layer& output = state.OutputUnits;

    for (int i = 1; i <= numInputs; ++i) input[i].Activity = state.InputPatterns(p, i);
    for (int j = 1; j <= numHidden; ++j) hidden[j].NetInput = 0;
    for (int k = 1; k <= numOutputs; ++k) output[k].NetInput = 0;

    for (int i = 1; i <= numInputs; ++i)
        for (int j = 1; j <= numHidden; ++j)
            hidden[j].NetInput += input[i].Activity * state.InputHiddenWeights(i, j);
    for (int j = 1; j <= numHidden; ++j)
        if (auto fault = ActivateSummedUnit(hidden[j], FaultLayer::Hidden, j)) return fault;

    for (int j = 1; j <= numHidden; ++j)
        for (int k = 1; k <= numOutputs; ++k)
            output[k].NetInput += hidden[j].Activity * state.HiddenOutputWeights(j, k);
    // The direct contributions come after all hidden ones.
    if (state.DirectConnections)
        for (int i = 1; i <= numInputs; ++i)
            for (int k = 1; k <= numOutputs; ++k)
                output[k].NetInput += input[i].Activity * state.InputOutputWeights(i, k);

    for (int k = 1; k <= numOutputs; ++k) {
        UnitRecord& unit = output[k];
        if (auto fault = ActivateSummedUnit(unit, FaultLayer::Output, k)) return fault;
        unit.Target = state.DesiredOutputs(p, k);
        unit.ErrorTerm = rules::OutputError(unit.Target, unit.Activity);
    }
    return {};
}

namespace {

// The presentation itself, by the path the network takes. A fast path that
// meets a value that may not be finite leaves the pattern to the rules' own
// loops, which name the fault.
[[gnu::always_inline]] inline MaybeFault Present(NetworkState& state, int p)
{
    const PathChoice path = ChoosePath(state);
    bool presented = false;
    switch (path.Way) {
    case Route::OneBlock:
        presented = path.Kernels->PresentOneBlock(state, p, path.Kinds);
        break;
    case Route::Rows:
        presented = path.Kernels->PresentRows(state, p, path.Kinds);
        break;
    case Route::FewWeights:
        presented = path.Kernels->PresentByRows(state, p, path.Kinds);
        break;
    case Route::UnitByUnit:
        break;
    }
    if (presented) return {};
    return PresentPatternUnitByUnit(state, p);
}

// PresentPattern after shapes changed since the last check, or of a pattern
// that may not exist.
[[gnu::noinline]] MaybeFault PresentPatternCheckedAfresh(NetworkState& state, int p)
{
    if (auto fault = CheckShapesAfresh(state, "PresentPattern")) return fault;
    if (p < 1 || p > state.NumPatterns) return NoSuchPattern("PresentPattern", p);
    return Present(state, p);
}

}   // namespace

// Comes before every presentation a caller makes one at a time: the usual
// case goes straight on.
MaybeFault PresentPattern(NetworkState& state, int p)
{
    if (ShapesAsChecked(state) && p >= 1 && p <= state.NumPatterns) [[likely]]
        return Present(state, p);
    return PresentPatternCheckedAfresh(state, p);
}

MaybeFault PresentPatternUnchecked(NetworkState& state, int p) { return Present(state, p); }

// The scores read the output layer only, as far as it reaches.
namespace {

rules::Score ScoreOfPresented(const NetworkState& state)
{
    const int outputs = std::min(state.NumOutputs, static_cast<int>(state.OutputUnits.size()) - 1);
    const auto error = [&state](int k) { return state.OutputUnits[k].ErrorTerm; };
    return rules::PatternScore(outputs, error, state.HitCriterion);
}

}   // namespace

double PatternSSE(const NetworkState& state) { return ScoreOfPresented(state).SSE; }

int PatternHits(const NetworkState& state) { return ScoreOfPresented(state).Hits; }

}   // namespace tolvane
