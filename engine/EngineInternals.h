#pragma once
// Helpers shared by the engine's procedures and its kernel sets; nothing
// outside engine/ includes this header.
//
// The kernel sets are compiled once per processor level, so everything they
// call from here is an out-of-line function of the shared code (or trivially
// inlined): an inline function compiled at several levels could be merged by
// the linker into its widest copy and then run on a processor without it.

#include "NetworkState.h"
#include "PublicStuff.h"

#include <bit>
#include <cstdint>

namespace tolvane {

// True for infinities and NaNs. Written on the bit pattern so the compiler can
// fold it into vectorised loops as integer work.
[[gnu::always_inline]] inline bool NotFinite(double x)
{
    constexpr std::uint64_t exponentBits = 0x7ff0000000000000ull;
    return (std::bit_cast<std::uint64_t>(x) & exponentBits) == exponentBits;
}

// An overflow, or an invalid operation when badValue is a NaN.
ArithmeticFault MakeFault(double badValue, const char* operation, FaultLayer layer, int unit);

// ---------------------------------------------------------------- unit kinds

// The kind shared by units 1..count, None when they differ or have none.
UnitKind LayerKind(const Layer& units, int count);

// The unit kinds of the hidden and output layers. The block paths need one
// kind per layer; an empty hidden layer counts as IntDev (it has no lanes).
struct LayerKinds {
    UnitKind Hidden = UnitKind::None;
    UnitKind Output = UnitKind::None;
    bool Uniform() const { return Hidden != UnitKind::None && Output != UnitKind::None; }
};

LayerKinds KindsOf(const NetworkState& state);

// ---------------------------------------------------------------- forward pass

// ActivateUnit for one record; a fault names `layer` and unit n.
MaybeFault ActivateRecord(UnitRecord& unit, FaultLayer layer, int n);

// The input units take pattern p's values and the output net inputs restart.
void SetInputActivities(NetworkState& state, int p);

// Notes that pattern p is being presented by rows (for the guess below).
void NotePresented(NetworkState& state, int p);

// Summing ahead (see EngineWorkspace::SummedAhead): the pattern a learning
// step by rows should also sum for - the next in file order, after the last
// pattern the first, while the patterns are presented in file order; 0
// otherwise.
int PatternToSumAhead(const NetworkState& state);

// After a learning step by rows that summed pattern `next` (0: none, or the
// step failed).
void RememberSummedAhead(NetworkState& state, int next);

// Whether NextHiddenNet holds pattern p's hidden net inputs summed from the
// weights and patterns as they are now; they can be used once.
bool TakeSummedAhead(NetworkState& state, int p);

// The check every procedure that returns a fault makes once per call: the
// layers, the weights and the pattern arrays have the shapes the sizes give,
// every size lies in 0..MaxSize; a MismatchedSizes fault of `operation`
// otherwise. LocateShapeFault looks at every array. As shapes change only
// with a size, the direct connections or a re-created array or layer (a new
// lineage taken), ShapeFault makes that full check again only when one of
// those differs from what the last full check that passed saw: between
// changes the check is a few comparisons, kept out of every loop.
MaybeFault LocateShapeFault(const NetworkState& state, const char* operation);
// The full check, remembered in the workspace when it passes.
MaybeFault CheckShapesAfresh(NetworkState& state, const char* operation);

[[gnu::always_inline]] inline bool ShapesAsChecked(const NetworkState& state)
{
    const EngineWorkspace::CheckedShapes& checked = state.Workspace.Checked;
    return ((state.NumOutputs ^ checked.Outputs) | (state.NumHidden ^ checked.Hidden)
            | (state.NumInputs ^ checked.Inputs) | (state.NumPatterns ^ checked.Patterns)
            | (state.DirectConnections ^ checked.Direct))
        == 0
        && LineagesTaken() == checked.Lineages;
}

[[gnu::always_inline]] inline MaybeFault ShapeFault(NetworkState& state, const char* operation)
{
    if (ShapesAsChecked(state)) [[likely]]
        return {};
    return CheckShapesAfresh(state, operation);
}

// An IndexOutOfRange fault of `operation` for pattern p or a unit of `layer`.
ArithmeticFault NoSuchPattern(const char* operation, int p);
ArithmeticFault NoSuchUnit(const char* operation, FaultLayer layer, int unit);

// The procedures of PublicStuff.h without their checks, for callers that made
// them once for many calls.
MaybeFault PresentPatternUnchecked(NetworkState& state, int p);
MaybeFault TrainPatternUnchecked(NetworkState& state);
MaybeFault TrainOutputUnitUnchecked(NetworkState& state, int k);
MaybeFault BackpropagateErrorsUnchecked(NetworkState& state);
MaybeFault TrainHiddenUnitUnchecked(NetworkState& state, int j);

// Re-creates a working row for units 1..units (out of line: see above).
void SizeWorkRow(Array2D<double>& row, int units);

// One of the engine's working rows, sized for units 1..units; its contents
// persist between calls and its lanes past the last unit stay zero. Asked for
// several times in every step, so the check that it has its size is inlined.
[[gnu::always_inline]] inline double* WorkRow(Array2D<double>& row, int units)
{
    if (row.LastRow() != 0 || row.LastColumn() != units) [[unlikely]]
        SizeWorkRow(row, units);
    return row.Row(0);
}

// Rows 0..rows-1 of a working array sized for units 1..units.
void SizeWorkRows(Array2D<double>& rows, int count, int units);

// ---------------------------------------------------------------- learning
//
// The learning step of one unit is a gain G, formed exactly as the rules form
// the leading product (eta x d x E for an integration device, eta x delta for a
// value unit), so that every weight into the unit becomes w + G x a and its
// threshold theta + G or theta - G. Forming G once per unit changes no bit and
// lets the weight loops run over whole rows.

struct UnitGain {
    double Gain = 0;
    double ThresholdStep = 0;   // +G or -G
};

// Also replaces a Value output unit's ErrorTerm by its delta.
UnitGain OutputGain(UnitRecord& unit, double eta);
UnitGain HiddenGain(const UnitRecord& unit, double eta);

// TrainPattern by the rules' own loops, unit by unit.
MaybeFault TrainPatternUnitByUnit(NetworkState& state);

// After a learning step by rows met a value that may not be finite: the fault
// where the rules meet it, looking in the order in which they visit the units;
// nothing when every value is finite after all (the kernels' probes only say
// where to look).
MaybeFault LocateOutputFault(const NetworkState& state);
MaybeFault LocateHiddenFault(const NetworkState& state);
MaybeFault FirstOutputGainFault(const NetworkState& state);
MaybeFault FirstHiddenGainFault(const NetworkState& state);

}   // namespace tolvane
