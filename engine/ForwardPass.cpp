// Activation, the forward pass and its scoring, and the faults they report.

#include "EngineInternals.h"
#include "KernelSet.h"
#include "PublicStuff.h"
#include "RowKernels.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

// ---------------------------------------------------------------- faults

ArithmeticFault MakeFault(double badValue, const char* operation, FaultLayer layer, int unit)
{
    const FaultKind kind = std::isnan(badValue) ? FaultKind::InvalidOperation : FaultKind::Overflow;
    return ArithmeticFault{kind, operation, layer, unit, 0};
}

ArithmeticFault NoSuchPattern(const char* operation, int p)
{
    return ArithmeticFault{FaultKind::IndexOutOfRange, operation, FaultLayer::None, 0, p};
}

ArithmeticFault NoSuchUnit(const char* operation, FaultLayer layer, int unit)
{
    return ArithmeticFault{FaultKind::IndexOutOfRange, operation, layer, unit, 0};
}

namespace {

const char* KindText(FaultKind kind)
{
    switch (kind) {
    case FaultKind::Overflow:
        return "Overflow";
    case FaultKind::DivisionByZero:
        return "Division by zero";
    case FaultKind::InvalidOperation:
        return "Invalid floating-point operation";
    case FaultKind::MismatchedSizes:
        return "Mismatched sizes";
    case FaultKind::IndexOutOfRange:
        return "Index out of range";
    }
    return "Fault";
}

const char* LayerName(FaultLayer layer)
{
    switch (layer) {
    case FaultLayer::Input:
        return "input";
    case FaultLayer::Hidden:
        return "hidden";
    case FaultLayer::Output:
        return "output";
    case FaultLayer::None:
        break;
    }
    return "";
}

}   // namespace

// A fault at a unit names it; mismatched sizes name their layer, or the
// patterns; a pattern out of range is named whatever its number.
std::string ArithmeticFault::Describe() const
{
    std::string text = KindText(Kind);
    text += " in ";
    text += Operation;
    if (Kind == FaultKind::MismatchedSizes)
        text += Layer == FaultLayer::None ? std::string(" in the patterns")
                                          : std::string(" at the ") + LayerName(Layer) + " layer";
    else if (Layer != FaultLayer::None)
        text += std::string(" at ") + LayerName(Layer) + " unit " + std::to_string(Unit);
    const bool patternNamed =
        Pattern > 0 || (Kind == FaultKind::IndexOutOfRange && Layer == FaultLayer::None);
    if (patternNamed) text += " (pattern " + std::to_string(Pattern) + ")";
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
    const bool output = layer == "Out";
    if (!output && layer != "Hid") return {};
    if (auto fault = ShapeFault(state, "ActivateUnit")) return fault;
    const FaultLayer named = output ? FaultLayer::Output : FaultLayer::Hidden;
    const int units = output ? state.NumOutputs : state.NumHidden;
    if (unit < 1 || unit > units) return NoSuchUnit("ActivateUnit", named, unit);
    return ActivateRecord(output ? state.OutputUnits[unit] : state.HiddenUnits[unit], named, unit);
}

// ---------------------------------------------------------------- shared helpers

void SetInputActivities(NetworkState& state, int p)
{
    const double* input = state.InputPatterns.Row(p);
#pragma GCC unroll 4
    for (int i = 1; i <= state.NumInputs; ++i) state.InputUnits[i].Activity = input[i];
    for (int k = 1; k <= state.NumOutputs; ++k) state.OutputUnits[k].NetInput = 0;
}

// ---------------------------------------------------------------- shapes

namespace {

bool Differs(const Array2D<double>& array, int rows, int columns)
{
    return array.LastRow() != rows || array.LastColumn() != columns;
}

bool LayerDiffers(const Layer& layer, int units)
{
    return layer.size() != static_cast<std::size_t>(static_cast<unsigned>(units)) + 1;
}

bool Outside(int size) { return size < 0 || size > MaxSize; }

}   // namespace

// Looks in the order of the layers, inputs first, then at the patterns.
MaybeFault LocateShapeFault(const NetworkState& state, const char* operation)
{
    const int inputs = state.NumInputs;
    const int hidden = state.NumHidden;
    const int outputs = state.NumOutputs;
    const int patterns = state.NumPatterns;
    const auto fault = [operation](FaultLayer layer) {
        return ArithmeticFault{FaultKind::MismatchedSizes, operation, layer, 0, 0};
    };
    if (Outside(inputs) || LayerDiffers(state.InputUnits, inputs)) return fault(FaultLayer::Input);
    if (Outside(hidden) || LayerDiffers(state.HiddenUnits, hidden)
        || Differs(state.InputHiddenWeights, inputs, hidden))
        return fault(FaultLayer::Hidden);
    if (Outside(outputs) || LayerDiffers(state.OutputUnits, outputs)
        || Differs(state.HiddenOutputWeights, hidden, outputs)
        || (state.DirectConnections && Differs(state.InputOutputWeights, inputs, outputs)))
        return fault(FaultLayer::Output);
    if (Outside(patterns) || Differs(state.InputPatterns, patterns, inputs)
        || Differs(state.DesiredOutputs, patterns, outputs))
        return fault(FaultLayer::None);
    return {};
}

[[gnu::noinline]] MaybeFault CheckShapesAfresh(NetworkState& state, const char* operation)
{
    // Read before looking: an array re-created while the check runs is seen next time.
    const std::uint64_t lineages = LineagesTaken();
    if (auto fault = LocateShapeFault(state, operation)) return fault;
    state.Workspace.Checked = {state.NumOutputs,  state.NumHidden,         state.NumInputs,
                               state.NumPatterns, state.DirectConnections, lineages};
    return {};
}

MaybeFault CheckShapes(const NetworkState& state)
{
    if (auto fault = LocateShapeFault(state, "CheckShapes")) return fault;
    if (Differs(state.OutputResponses, state.NumPatterns, state.NumOutputs))
        return ArithmeticFault{FaultKind::MismatchedSizes, "CheckShapes", FaultLayer::Output, 0, 0};
    if (Differs(state.HiddenResponses, state.NumPatterns, state.NumHidden))
        return ArithmeticFault{FaultKind::MismatchedSizes, "CheckShapes", FaultLayer::Hidden, 0, 0};
    return {};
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

namespace {

// The presentation itself, by the path the network takes.
[[gnu::always_inline]] inline MaybeFault Present(NetworkState& state, int p)
{
    const FastPath path = ChooseFastPath(state);
    if (path.Way == Route::OneBlock && path.Kernels->PresentOneBlock(state, p, path.Kinds)) return {};
    if (path.Way == Route::Rows) {
        NotePresented(state, p);
        if (TakeSummedAhead(state, p)) return path.Kernels->PresentFromSummedInputs(state, p, path.Kinds);
    }
    return path.Kernels->PresentByRows(state, p, path.Kinds);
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

int ScoredOutputs(const NetworkState& state)
{
    return std::min(state.NumOutputs, static_cast<int>(state.OutputUnits.size()) - 1);
}

}   // namespace

double PatternSSE(const NetworkState& state)
{
    double sum = 0;
    const int outputs = ScoredOutputs(state);
    for (int k = 1; k <= outputs; ++k) {
        const double e = state.OutputUnits[k].ErrorTerm;
        sum += e * e;
    }
    return sum;
}

int PatternHits(const NetworkState& state)
{
    int hits = 0;
    const int outputs = ScoredOutputs(state);
    for (int k = 1; k <= outputs; ++k) {
        const double e = state.OutputUnits[k].ErrorTerm;
        if (e * e < state.HitCriterion) ++hits;
    }
    return hits;
}

}   // namespace tolvane
