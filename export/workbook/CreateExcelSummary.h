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
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Days since 1899-12-30 (the spreadsheet's day 0), and the fraction of a day.
double SpreadsheetDate(const SummaryMoment& moment);
double SpreadsheetTimeOfDay(const SummaryMoment& moment);

// Called with 1..41 as each step is reached.
using SummaryProgress = std::function<void(int step)>;

// Fills an empty workbook with the nine sheets, step by step.
[[nodiscard]] WorkbookStatus BuildSummary(SummaryWorkbook& workbook, const NetworkState& state,
                                          const SummaryMoment& moment, const SummaryProgress& progress);

struct SummaryOutcome {
    std::string path;        // the new file, when the summary was made
    WorkbookStatus fault;    // why it was not
};

// Builds the summary and writes it into folder (made when missing) as
// "<pattern file> summary <n>.xlsx", n the first number whose file does not exist.
SummaryOutcome CreateExcelSummary(const NetworkState& state, const SummaryMoment& moment,
                                  const std::string& folder, const SummaryProgress& progress);

}   // namespace tolvane
