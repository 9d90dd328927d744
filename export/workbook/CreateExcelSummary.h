#pragma once
// The spreadsheet summary of the trained network: nine sheets holding the
// patterns, desired outputs, SSE history, hidden-unit activities, both weight
// layers, errors, responses and general information, written as an .xlsx file.
//
// The build counts 41 steps and reports each one as it is reached, so the page
// can move its progress bar and repaint. It stops at the first failure and
// leaves no file behind; a finished summary is a new file that never replaces
// another.

#include "ExcelStuff.h"

#include <functional>
#include <string>

namespace tolvane {

struct NetworkState;
class SummaryWorkbook;

inline constexpr int SummarySteps = 41;

// The local date and time the summary records as its moment of analysis.
struct SummaryMoment {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Days since 1899-12-30 (the spreadsheet's day 0), and the fraction of a day.
double SpreadsheetDate(const SummaryMoment& moment);
double SpreadsheetTimeOfDay(const SummaryMoment& moment);

// Called with 1..41 as each step is reached.
using SummaryProgress = std::function<void(int step)>;

// Fills an empty workbook with the nine sheets, step by step.
[[nodiscard]] std::optional<WorkbookFault> BuildSummary(SummaryWorkbook& workbook, const NetworkState& state,
                                                        const SummaryMoment& moment,
                                                        const SummaryProgress& progress);

struct SummaryOutcome {
    std::string Path;                     // the new file, when the summary was made
    std::optional<WorkbookFault> Fault;   // why it was not
};

// Builds the summary and writes it into folder (made when missing) as
// "<pattern file> summary <n>.xlsx", n the first number whose file does not exist.
SummaryOutcome CreateExcelSummary(const NetworkState& state, const SummaryMoment& moment,
                                  const std::string& folder, const SummaryProgress& progress);

}   // namespace tolvane
