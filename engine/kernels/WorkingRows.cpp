#include "WorkingRows.h"

namespace tolvane {

void SizeWorkRow(Array2D<double>& row, int units) { row.Dimension(0, units); }

void SizeWorkRows(Array2D<double>& rows, int count, int units)
{
    if (rows.LastRow() != count - 1 || rows.LastColumn() != units) rows.Dimension(count - 1, units);
}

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

}   // namespace tolvane
