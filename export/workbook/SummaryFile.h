#pragma once
// Where a finished summary goes: a new file in the summaries folder that never
// replaces another. The workbook is written under a hidden temporary name in
// the same folder, flushed to disk and then given its final name in one step
// that fails rather than overwrite, so a summary is either whole or absent.

#include "ExcelStuff.h"

#include <functional>
#include <string>

namespace tolvane {

struct SummaryOutcome;

// "<pattern file name without its extension> summary"; "Tolvane summary"
// without a pattern file. Characters a file name may not hold become "_".
std::string SummaryFileStem(const std::string& patternFileName);

// Writes through write(path of a temporary file) and names the result
// "<stem> <n>.xlsx" with the first n from 1 whose file does not exist. On a
// failure nothing is left in the folder.
using WriteWorkbook = std::function<std::optional<WorkbookFault>(const std::string& path)>;
SummaryOutcome SaveAsNewFile(const std::string& folder, const std::string& stem, const WriteWorkbook& write);

}   // namespace tolvane
