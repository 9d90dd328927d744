// Activation, the forward pass and its scoring, and the faults they report.

#include "EngineInternals.h"
#include "KernelSet.h"
#include "PublicStuff.h"
#include "RowKernels.h"

#include <cassert>
#include <cmath>

namespace tolvane {

// ---------------------------------------------------------------- faults

ArithmeticFault MakeFault(double badValue, const char* operation, FaultLayer layer, int unit)
{
    const FaultKind kind = std::isnan(badValue) ? FaultKind::InvalidOperation : FaultKind::Overflow;
    return ArithmeticFault{kind, operation, layer, unit, 0};
}

std::string ArithmeticFault::Describe() const
{
    std::string text;
    switch (Kind) {
    case FaultKind::Overflow:
        text = "Overflow";
        break;
    case FaultKind::DivisionByZero:
        text = "Division by zero";
        break;
    case FaultKind::InvalidOperation:
        text = "Invalid floating-point operation";
        break;
    }
    text += " in ";
    text += Operation;
    switch (Layer) {
    case FaultLayer::Input:
        text += " at input unit " + std::to_string(Unit);
        break;
    case FaultLayer::Hidden:
        text += " at hidden unit " + std::to_string(Unit);
        break;
    case FaultLayer::Output:
        text += " at output unit " + std::to_string(Unit);
        break;
    case FaultLayer::None:
        break;
    }
    if (Pattern > 0) text += " (pattern " + std::to_string(Pattern) + ")";
    return text + ".";
}

// ---------------------------------------------------------------- activation

namespace {

// The activation functions with the checks of ActivateUnit; `layer` and `n`
// name the unit in a fault.
[[gnu::always_inline]] inline Activation LogisticOf(double x, FaultLayer layer, int n)
{
    const double e = kernels::Exp(-x);
    if (NotFinite(e))   // x below about -709.78
        return {0, MakeFault(e, "Logistic", layer, n)};
    return {1.0 / (1.0 + e), {}};
}

[[gnu::always_inline]] inline Activation GaussianOf(double x, FaultLayer layer, int n)
{
    const double exponent = -Pi() * x * x;
    if (NotFinite(exponent)) return {0, MakeFault(exponent, "Gaussian", layer, n)};
    return {kernels::Exp(exponent), {}};
}

}   // namespace

Activation Logistic(double x)
{
    if (NotFinite(x)) return {0, MakeFault(x, "Logistic", FaultLayer::None, 0)};
    return LogisticOf(x, FaultLayer::None, 0);
}

Activation Gaussian(double x)
{
    if (NotFinite(x)) return {0, MakeFault(x, "Gaussian", FaultLayer::None, 0)};
    return GaussianOf(x, FaultLayer::None, 0);
}

MaybeFault ActivateRecord(UnitRecord& unit, FaultLayer layer, int n)
{
    if (unit.UnitType == UnitKind::None) return {};
    const double x =
        unit.UnitType == UnitKind::IntDev ? unit.Threshold + unit.NetInput : unit.NetInput - unit.Threshold;
    if (NotFinite(x)) return MakeFault(x, "ActivateUnit", layer, n);
    const Activation a =
        unit.UnitType == UnitKind::IntDev ? LogisticOf(x, layer, n) : GaussianOf(x, layer, n);
    if (a.Fault) return a.Fault;
    unit.Activity = a.Activity;
    return {};
}

MaybeFault ActivateUnit(NetworkState& state, std::string_view layer, int unit)
{
    if (layer == "Out") return ActivateRecord(state.OutputUnits[unit], FaultLayer::Output, unit);
    if (layer == "Hid") return ActivateRecord(state.HiddenUnits[unit], FaultLayer::Hidden, unit);
    return {};
}

// ---------------------------------------------------------------- shared helpers

UnitKind LayerKind(const Layer& units, int count)
{
    if (count <= 0) return UnitKind::None;
    const UnitRecord* unit = units.data();
    const UnitKind kind = unit[1].UnitType;
    const auto differs = [kind](const UnitRecord& record) {
        return static_cast<unsigned>(record.UnitType) ^ static_cast<unsigned>(kind);
    };
    // Asked at every presentation and learning step: four units a test.
    int n = 2;
    for (; n + 3 <= count; n += 4)
        if ((differs(unit[n]) | differs(unit[n + 1]) | differs(unit[n + 2]) | differs(unit[n + 3])) != 0)
            return UnitKind::None;
    for (; n <= count; ++n)
        if (differs(unit[n]) != 0) return UnitKind::None;
    return kind;
}

LayerKinds KindsOf(const NetworkState& state)
{
    return {state.NumHidden > 0 ? LayerKind(state.HiddenUnits, state.NumHidden) : UnitKind::IntDev,
            LayerKind(state.OutputUnits, state.NumOutputs)};
}

void SetInputActivities(NetworkState& state, int p)
{
    const double* input = state.InputPatterns.Row(p);
#pragma GCC unroll 4
    for (int i = 1; i <= state.NumInputs; ++i) state.InputUnits[i].Activity = input[i];
    for (int k = 1; k <= state.NumOutputs; ++k) state.OutputUnits[k].NetInput = 0;
}

void CheckShapes(const NetworkState& state)
{
    assert(state.InputHiddenWeights.LastRow() == state.NumInputs);
    assert(state.InputHiddenWeights.LastColumn() == state.NumHidden);
    assert(state.HiddenOutputWeights.LastRow() == state.NumHidden);
    assert(state.HiddenOutputWeights.LastColumn() == state.NumOutputs);
    assert(!state.DirectConnections
           || (state.InputOutputWeights.LastRow() == state.NumInputs
               && state.InputOutputWeights.LastColumn() == state.NumOutputs));
    (void)state;
}

void SizeWorkRow(Array2D<double>& row, int units) { row.Dimension(0, units); }

void SizeWorkRows(Array2D<double>& rows, int count, int units)
{
    if (rows.LastRow() != count - 1 || rows.LastColumn() != units) rows.Dimension(count - 1, units);
}

// ---------------------------------------------------------------- summing ahead

void NotePresented(NetworkState& state, int p)
{
    EngineWorkspace& work = state.Workspace;
    work.InFileOrder = p == (work.LastPresented < state.NumPatterns ? work.LastPresented + 1 : 1);
    work.LastPresented = p;
}

int PatternToSumAhead(const NetworkState& state)
{
    const EngineWorkspace& work = state.Workspace;
    if (!work.InFileOrder || state.NumHidden == 0) return 0;
    return work.LastPresented < state.NumPatterns ? work.LastPresented + 1 : 1;
}

void RememberSummedAhead(NetworkState& state, int next)
{
    EngineWorkspace::SummedAhead& ahead = state.Workspace.Ahead;
    ahead.Pattern = next;
    ahead.Weights = state.InputHiddenWeights.Stamp();
    ahead.Patterns = state.InputPatterns.Stamp();
}

bool TakeSummedAhead(NetworkState& state, int p)
{
    EngineWorkspace& work = state.Workspace;
    EngineWorkspace::SummedAhead& ahead = work.Ahead;
    const bool holds = ahead.Pattern == p && ahead.Weights == state.InputHiddenWeights.Stamp()
        && ahead.Patterns == state.InputPatterns.Stamp()
        && work.NextHiddenNet.LastColumn() == state.NumHidden;
    ahead.Pattern = 0;
    return holds;
}

// ---------------------------------------------------------------- forward pass

MaybeFault PresentPattern(NetworkState& state, int p)
{
    CheckShapes(state);
    const FastPath path = ChooseFastPath(state);
    if (path.Way == Route::OneBlock && path.Kernels->PresentOneBlock(state, p, path.Kinds)) return {};
    if (path.Way == Route::Rows) {
        NotePresented(state, p);
        if (TakeSummedAhead(state, p)) return path.Kernels->PresentFromSummedInputs(state, p, path.Kinds);
    }
    return path.Kernels->PresentByRows(state, p, path.Kinds);
}

double PatternSSE(const NetworkState& state)
{
    double sum = 0;
    for (int k = 1; k <= state.NumOutputs; ++k) {
        const double e = state.OutputUnits[k].ErrorTerm;
        sum += e * e;
    }
    return sum;
}

int PatternHits(const NetworkState& state)
{
    int hits = 0;
    for (int k = 1; k <= state.NumOutputs; ++k) {
        const double e = state.OutputUnits[k].ErrorTerm;
        if (e * e < state.HitCriterion) ++hits;
    }
    return hits;
}

}   // namespace tolvane
