#pragma once
// The summary of a study, one row per condition, worked out from the rows of
// its results file alone, so a study run on one machine and one joined from
// the parts of many give the same summary.
//
// Per condition: its runs, the runs that reached all hits, the runs that met a
// fault, the first quartile, median and third quartile of the epochs to all
// hits (over the runs that reached it), and the mean final total SSE (over the
// runs that left a measured network, summed in run order). Quartiles are
// interpolated linearly between the order statistics: with the n values
// sorted, the quantile p lies at rank h = (n - 1) p from 0, and is
// x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]). A statistic with no
// values is left empty.

#include "ResultsTable.h"

#include <string>
#include <vector>

namespace tolvane::batch {

const std::vector<std::string>& SummaryColumns();

// values sorted from least to greatest, not empty.
double Quantile(const std::vector<double>& sorted, double p);

// The summary CSV, header first, conditions in order; rows in run order.
std::string SummaryText(const std::vector<ResultRow>& rows);

}   // namespace tolvane::batch
