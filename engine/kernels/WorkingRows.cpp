/*
 * Sizes the kernels' working arrays, re-dimensioning a multi-row one only when its bounds differ.
 */
#include "WorkingRows.h"

namespace tolvane {

void SizeWorkRow(Array2D<double>& row, int units) { row.Dimension(0, units); }

void SizeWorkRows(Array2D<double>& rows, int count, int units)
{
    if (rows.LastRow() != count - 1 || rows.LastColumn() != units) rows.Dimension(count - 1, units);
}

}   // namespace tolvane
