#pragma once
// The kernels' working rows.
//
// Everything the kernel sets call from here is out of line in the shared code
// or always inlined: an inline function compiled at several levels could be
// merged by the linker into its widest copy and then run on a processor
// without it.

#include "NetworkState.h"

namespace tolvane {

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

// Notes that pattern p is being presented by rows, for the sums a learning
// step makes ahead (EngineWorkspace::SummedAhead).
[[gnu::always_inline]] inline void NotePresented(NetworkState& state, int p)
{
    EngineWorkspace& work = state.Workspace;
    work.InFileOrder = p == (work.LastPresented < state.NumPatterns ? work.LastPresented + 1 : 1);
    work.LastPresented = p;
}

}   // namespace tolvane
