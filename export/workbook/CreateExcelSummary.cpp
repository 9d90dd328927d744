/*
 * Fills a workbook in memory with nine sheets describing a network and its training, then hands it
 * over to be saved. One builder object adds the sheets in a fixed order and writes labels, named
 * ranges, values and formats on each. Workbook calls report failure through their result, and the
 * first fault ends the build, so a partly filled workbook is not saved. Patterns, units and cells
 * count from 1; with labels in the first row and column, the value of pattern p and unit u goes to
 * cell (p + 1, u + 1). Completed steps are counted and passed to an optional progress callback.
 */
#include "CreateExcelSummary.h"

#include "NetworkState.h"
#include "SummaryFile.h"
#include "SummaryWorkbook.h"

#include <chrono>
#include <new>

namespace tolvane {

namespace {

// The rectangle (firstRow, firstColumn)..(lastRow, lastColumn).
CellRange Span(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    return {{firstRow, firstColumn}, {lastRow, lastColumn}};
}

// The value of pattern p (from 1) and unit u (from 1) on a pattern sheet.
using PatternValue = std::function<double(int p, int u)>;

// What distinguishes one pattern sheet from another: its names, its label prefix, the number of
// units and a function that supplies each value. PatternMatrix() does the rest, so a new sheet of
// this shape needs only another description in Run().
struct PatternSheet {
    const char* SheetName;
    const char* ColumnLabelsName;
    const char* Prefix;
    const char* DataName;
    int Units;
    PatternValue Value;
};

// Walks through the steps, stopping at the first failure; each Step() that
// succeeds reports the next step number.
class SummaryBuild {
public:
    // All three arguments are held by reference and must outlive the builder; BuildSummary() uses
    // it as a temporary within one expression.
    SummaryBuild(SummaryWorkbook& workbook, const NetworkState& state, const SummaryProgress& progress)
        : book_(workbook), state_(state), progress_(progress)
    {
    }

    std::optional<WorkbookFault> Run(const SummaryMoment& moment);

private:
    void Advance()
    {
        // Counted even without a callback. A complete run reports 1 to 41, whatever the network's
        // size and with or without direct connections, so adding or dropping a call changes the
        // total that a progress display has to expect.
        ++step_;
        if (progress_) progress_(step_);
    }

    std::optional<WorkbookFault> PatternMatrix(const PatternSheet& sheet, bool sheetIsAStep,
                                               bool formatIsAStep);
    std::optional<WorkbookFault> SSEData();
    std::optional<WorkbookFault> OutputUnitWeights();
    std::optional<WorkbookFault> HiddenUnitWeights();
    std::optional<WorkbookFault> WeightHeader(int receiving, int sending, const char* receivingPrefix,
                                              const char* sendingPrefix);
    std::optional<WorkbookFault> WeightRows(const Array2D<double>& weights, int firstRow, int sending,
                                            int receiving);
    std::optional<WorkbookFault> GeneralInformation(const SummaryMoment& moment);

    SummaryWorkbook& book_;
    const NetworkState& state_;
    const SummaryProgress& progress_;
    int step_ = 0;
};

// Leaves the calling function with the fault if there is one. The do-while makes it a single
// statement, so it can be the body of a for or if without braces, and the expression is evaluated
// once. Commas inside the call's own parentheses do not split the macro argument, which lets
// braced sheet descriptions pass through.
#define TOLVANE_TRY(expression)                                                                              \
    do {                                                                                                     \
        if (auto fault_ = (expression)) return fault_;                                                       \
    } while (false)

std::optional<WorkbookFault> SummaryBuild::Run(const SummaryMoment& moment)
{
    Advance();   // the application: here, the workbook in memory
    Advance();   // the workbook added
    const NetworkState& s = state_;
    // The lambdas refer to the network state and are called before PatternMatrix() returns, so
    // nothing outlives what it refers to. The two flags keep the step count: this sheet reports
    // five steps, those with false, false three.
    TOLVANE_TRY(PatternMatrix({"Inputs", "InLabels", "IN ", "Inputs", s.NumInputs,
                               [&s](int p, int u) { return s.InputPatterns(p, u); }},
                              true, true));
    TOLVANE_TRY(PatternMatrix({"Desired Outputs", "OutLabels", "OUT ", "Outputs", s.NumOutputs,
                               [&s](int p, int u) { return s.DesiredOutputs(p, u); }},
                              false, false));
    TOLVANE_TRY(SSEData());
    // Shares its column label name with other sheets; the sheet's own content is set apart by the
    // HID prefix and the data name.
    TOLVANE_TRY(PatternMatrix({"Wiretaps Of Hidden Units", "OutLabels", "HID ", "Wiretaps", s.NumHidden,
                               [&s](int p, int u) { return s.HiddenResponses(p, u); }},
                              false, false));
    TOLVANE_TRY(OutputUnitWeights());
    TOLVANE_TRY(HiddenUnitWeights());
    // Desired minus actual, in that order, in double precision.
    TOLVANE_TRY(
        PatternMatrix({"Errors", "OutLabels", "ERR ", "Error", s.NumOutputs,
                       [&s](int p, int u) { return s.DesiredOutputs(p, u) - s.OutputResponses(p, u); }},
                      true, false));
    TOLVANE_TRY(PatternMatrix({"Network Responses", "OutLabels", "ACT ", "Actual", s.NumOutputs,
                               [&s](int p, int u) { return s.OutputResponses(p, u); }},
                              true, false));
    return GeneralInformation(moment);
}

// Column labels, pattern labels and the data range one row and one column
// larger than the values, then the values, then the range centred with two
// decimals. Which stages count as steps differs from sheet to sheet.
std::optional<WorkbookFault> SummaryBuild::PatternMatrix(const PatternSheet& sheet, bool sheetIsAStep,
                                                         bool formatIsAStep)
{
    // The calls below name no sheet, so the sheet has to be added before anything is written.
    TOLVANE_TRY(book_.AddSheet(sheet.SheetName));
    if (sheetIsAStep) Advance();
    TOLVANE_TRY(WriteColumnLabels(book_, sheet.ColumnLabelsName, sheet.Prefix, sheet.Units));
    Advance();
    TOLVANE_TRY(WriteRowLabels(book_, "PatLabels", "PAT ", state_.NumPatterns));
    // With 4 patterns and 3 units the range is (2, 2) to (6, 5), while the values fill (2, 2) to
    // (5, 4). The same range is formatted below, so the spare row and column get the format too.
    const CellRange data = Span(2, 2, state_.NumPatterns + 2, sheet.Units + 2);
    TOLVANE_TRY(book_.NameRange(sheet.DataName, data));
    Advance();
    for (int p = 1; p <= state_.NumPatterns; ++p)
        for (int u = 1; u <= sheet.Units; ++u)
            TOLVANE_TRY(book_.WriteNumber({p + 1, u + 1}, sheet.Value(p, u)));
    Advance();
    TOLVANE_TRY(book_.SetAlignment(data, Alignment::Centre));
    TOLVANE_TRY(book_.SetNumberFormat(data, NumberFormat::TwoDecimals));
    if (formatIsAStep) Advance();
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryBuild::SSEData()
{
    TOLVANE_TRY(book_.AddSheet("SSE Data"));
    Advance();
    const int rows = state_.SSEHistoryCount;
    // Starts below the headings and, like the pattern ranges, runs one row past the data: 3
    // history rows fill rows 2 to 4 and the range ends at row 5.
    TOLVANE_TRY(book_.NameRange("SSEData", Span(2, 1, rows + 2, 2)));
    TOLVANE_TRY(book_.WriteText({1, 1}, "Sweep"));
    TOLVANE_TRY(book_.WriteText({1, 2}, "SSE"));
    TOLVANE_TRY(book_.SetBold(Span(1, 1, 1, 2)));
    TOLVANE_TRY(book_.SetAlignment(Span(1, 1, 1, 2), Alignment::Centre));
    Advance();
    // Index 0 of the history is not read; entry r goes to row r + 1, under the headings.
    for (int r = 1; r <= rows; ++r) {
        TOLVANE_TRY(book_.WriteNumber({r + 1, 1}, state_.SSEHistory[static_cast<std::size_t>(r)].Epoch));
        TOLVANE_TRY(book_.WriteNumber({r + 1, 2}, state_.SSEHistory[static_cast<std::size_t>(r)].SSE));
    }
    Advance();
    return std::nullopt;
}

// Column labels, then the row labels and the three ranges "Kind", "Biases"
// and "Weights" (each one column wider, "Weights" one row longer).
std::optional<WorkbookFault>
SummaryBuild::WeightHeader(int receiving, int sending, const char* receivingPrefix, const char* sendingPrefix)
{
    // Receiving units run across the top and sending units down the side, the same orientation in
    // which WeightRows() writes the values.
    TOLVANE_TRY(WriteColumnLabels(book_, "OutLabels", receivingPrefix, receiving));
    Advance();
    TOLVANE_TRY(WriteWeightRowLabels(book_, "InLabels", sendingPrefix, sending));
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryBuild::WeightRows(const Array2D<double>& weights, int firstRow,
                                                      int sending, int receiving)
{
    // The first index of the array is the sending unit. With firstRow 4, the weight from sender 2
    // to receiver 3 goes to cell (5, 4).
    for (int s = 1; s <= sending; ++s)
        for (int r = 1; r <= receiving; ++r)
            TOLVANE_TRY(book_.WriteNumber({firstRow + s - 1, r + 1}, weights(s, r)));
    return std::nullopt;
}

// The kinds, thresholds and weights of the receiving units, one column each.
std::optional<WorkbookFault> NameWeightRanges(SummaryWorkbook& book, int receiving, int sending)
{
    // The fixed rows of a weight sheet: labels in 1, kinds in 2, thresholds in 3, weights from 4
    // on. WriteKinds(), WriteThresholds(), FormatWeightSheet() and the callers of WeightRows()
    // repeat these numbers, so they have to change together.
    TOLVANE_TRY(book.NameRange("Kind", Span(2, 2, 2, receiving + 2)));
    TOLVANE_TRY(book.NameRange("Biases", Span(3, 2, 3, receiving + 2)));
    return book.NameRange("Weights", Span(4, 2, sending + 4, receiving + 2));
}

std::optional<WorkbookFault> WriteKinds(SummaryWorkbook& book, const Layer& units, int count)
{
    // Unit r of the layer belongs in column r + 1, beside the labels; element 0 of the layer is
    // not read.
    for (int r = 1; r <= count; ++r)
        TOLVANE_TRY(book.WriteText({2, r + 1}, UnitTypeKey(units[static_cast<std::size_t>(r)].UnitType)));
    return std::nullopt;
}

std::optional<WorkbookFault> WriteThresholds(SummaryWorkbook& book, const Layer& units, int count)
{
    for (int r = 1; r <= count; ++r)
        TOLVANE_TRY(book.WriteNumber({3, r + 1}, units[static_cast<std::size_t>(r)].Threshold));
    return std::nullopt;
}

// "Kind" centred; "Biases" and "Weights" centred with two decimals, as the
// names stand on the active sheet.
std::optional<WorkbookFault> FormatWeightSheet(SummaryWorkbook& book, int receiving, int sending)
{
    // Kinds are text and get no number format. The rectangles are spelled out again rather than
    // looked up by name, so they must match those in NameWeightRanges().
    TOLVANE_TRY(book.SetAlignment(Span(2, 2, 2, receiving + 2), Alignment::Centre));
    for (const CellRange range : {Span(3, 2, 3, receiving + 2), Span(4, 2, sending + 4, receiving + 2)}) {
        TOLVANE_TRY(book.SetAlignment(range, Alignment::Centre));
        TOLVANE_TRY(book.SetNumberFormat(range, NumberFormat::TwoDecimals));
    }
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryBuild::OutputUnitWeights()
{
    const NetworkState& s = state_;
    TOLVANE_TRY(book_.AddSheet("Output Unit Weights"));
    Advance();
    TOLVANE_TRY(WeightHeader(s.NumOutputs, s.NumHidden, "OUT ", "HID "));
    // The input labels continue column 1 below the hidden-unit labels.
    if (s.DirectConnections)
        TOLVANE_TRY(WriteDirectRowLabels(book_, "InLabels2", "IN ", s.NumHidden + 1, s.NumInputs));
    TOLVANE_TRY(NameWeightRanges(book_, s.NumOutputs, s.NumHidden));
    Advance();
    TOLVANE_TRY(WriteKinds(book_, s.OutputUnits, s.NumOutputs));
    Advance();
    TOLVANE_TRY(WriteThresholds(book_, s.OutputUnits, s.NumOutputs));
    Advance();
    TOLVANE_TRY(WeightRows(s.HiddenOutputWeights, 4, s.NumHidden, s.NumOutputs));
    // Direct weights follow the hidden rows without a gap: with 3 hidden units those take rows 4
    // to 6 and the inputs start at row 7. That is also the last row of the range, 3 + 4.
    if (s.DirectConnections)
        TOLVANE_TRY(WeightRows(s.InputOutputWeights, s.NumHidden + 4, s.NumInputs, s.NumOutputs));
    Advance();
    // "Weights" is not widened for the direct rows: only the first lies inside it.
    return FormatWeightSheet(book_, s.NumOutputs, s.NumHidden);
}

// The same layout as the output unit sheet, with inputs as senders and no direct rows. Kinds and
// thresholds count as one step here, so this sheet reports five steps against six there.
std::optional<WorkbookFault> SummaryBuild::HiddenUnitWeights()
{
    const NetworkState& s = state_;
    TOLVANE_TRY(book_.AddSheet("Hidden Unit Weights"));
    Advance();
    TOLVANE_TRY(WeightHeader(s.NumHidden, s.NumInputs, "HID ", "IN "));
    TOLVANE_TRY(NameWeightRanges(book_, s.NumHidden, s.NumInputs));
    Advance();
    TOLVANE_TRY(WriteKinds(book_, s.HiddenUnits, s.NumHidden));
    TOLVANE_TRY(WriteThresholds(book_, s.HiddenUnits, s.NumHidden));
    Advance();
    TOLVANE_TRY(WeightRows(s.InputHiddenWeights, 4, s.NumInputs, s.NumHidden));
    Advance();
    return FormatWeightSheet(book_, s.NumHidden, s.NumInputs);
}

std::optional<WorkbookFault> SummaryBuild::GeneralInformation(const SummaryMoment& moment)
{
    const NetworkState& s = state_;
    TOLVANE_TRY(book_.AddSheet("General Information"));
    Advance();
    // Covers all 18 rows of labels and values; a row added below needs this range and the
    // alignment ranges at the end extended.
    const CellRange block = Span(1, 1, 18, 2);
    TOLVANE_TRY(book_.NameRange("TextStuff", block));
    // Each helper fixes the column, labels in 1 and values in 2, and returns the workbook's result
    // so that a failed write still ends the build.
    auto label = [this](int row, const char* text) { return book_.WriteText({row, 1}, text); };
    auto text = [this](int row, std::string_view value) { return book_.WriteText({row, 2}, value); };
    auto number = [this](int row, double value) { return book_.WriteNumber({row, 2}, value); };

    TOLVANE_TRY(label(1, "Multilayer PROGRAM"));
    TOLVANE_TRY(label(2, "Results Of Training With File:"));
    TOLVANE_TRY(text(2, s.PatternFileName));
    TOLVANE_TRY(label(3, "Date of Analysis:"));
    TOLVANE_TRY(book_.WriteDate({3, 2}, SpreadsheetDate(moment)));
    TOLVANE_TRY(label(4, "Time of Analysis:"));
    TOLVANE_TRY(book_.WriteTimeOfDay({4, 2}, SpreadsheetTimeOfDay(moment)));
    TOLVANE_TRY(label(5, "Type Of Network:"));
    TOLVANE_TRY(text(5, s.NetworkType));
    Advance();
    TOLVANE_TRY(label(6, "Learning Rate:"));
    TOLVANE_TRY(number(6, s.LearningRate));
    TOLVANE_TRY(label(7, "Sweeps Of Training:"));
    TOLVANE_TRY(number(7, s.EpochCount));
    TOLVANE_TRY(label(8, "Hits:"));
    TOLVANE_TRY(number(8, s.HitCount));
    TOLVANE_TRY(label(9, "Misses:"));
    // Every target that is not a hit is a miss: 8 targets with 6 hits give 2.
    TOLVANE_TRY(number(9, s.NumTargets - s.HitCount));
    Advance();
    TOLVANE_TRY(label(10, "Minimum Squared Error Defining A Hit:"));
    TOLVANE_TRY(number(10, s.HitCriterion));
    // A heading for the rows after it, so column 2 stays empty here, as it does in rows 1 and 15.
    TOLVANE_TRY(label(11, "Weight Start Settings"));
    TOLVANE_TRY(label(12, "Maximum:"));
    TOLVANE_TRY(number(12, s.MaxStartWeight));
    TOLVANE_TRY(label(13, "Minimum:"));
    TOLVANE_TRY(number(13, s.MinStartWeight));
    TOLVANE_TRY(label(14, "Sign Option:"));
    TOLVANE_TRY(text(14, s.WeightSign));
    TOLVANE_TRY(label(15, "Bias Start Settings"));
    Advance();
    TOLVANE_TRY(label(16, "Maximum:"));
    TOLVANE_TRY(number(16, s.MaxStartBias));
    TOLVANE_TRY(label(17, "Minimum:"));
    TOLVANE_TRY(number(17, s.MinStartBias));
    TOLVANE_TRY(label(18, "Sign Option:"));
    TOLVANE_TRY(text(18, s.BiasSign));
    Advance();
    TOLVANE_TRY(book_.SetColumnWidth(1, 50));
    TOLVANE_TRY(book_.SetColumnWidth(2, 20));
    // Bold applies to the values as well as the labels; only the alignment differs between the two
    // columns.
    TOLVANE_TRY(book_.SetBold(block));
    TOLVANE_TRY(book_.SetAlignment(Span(1, 1, 18, 1), Alignment::Right));
    TOLVANE_TRY(book_.SetAlignment(Span(1, 2, 18, 2), Alignment::Centre));
    Advance();
    return std::nullopt;
}

#undef TOLVANE_TRY

}   // namespace

double SpreadsheetDate(const SummaryMoment& moment)
{
    using namespace std::chrono;
    // Months count from 1 and must lie in 1 to 12. The type is written std::chrono::day because
    // the variable being declared hides the short name.
    const year_month_day day{year{moment.Year}, month{static_cast<unsigned>(moment.Month)},
                             std::chrono::day{static_cast<unsigned>(moment.Day)}};
    // Spreadsheets count days from this date, which gives the usual serial numbers from 1 March
    // 1900 (61) onwards; 1 January 2000 becomes 36526.
    const year_month_day dayZero{year{1899}, December, std::chrono::day{30}};
    return static_cast<double>((sys_days{day} - sys_days{dayZero}).count());
}

double SpreadsheetTimeOfDay(const SummaryMoment& moment)
{
    // The fraction of a day that has passed: 18:00:00 is 64800 / 86400.0 = 0.75. The divisor is a
    // double, since integer division would give 0 for every time of day.
    return (moment.Hour * 3600 + moment.Minute * 60 + moment.Second) / 86400.0;
}

std::optional<WorkbookFault> BuildSummary(SummaryWorkbook& workbook, const NetworkState& state,
                                          const SummaryMoment& moment, const SummaryProgress& progress)
{
    // Turns a failed allocation into an ordinary fault, so callers have one kind of failure to
    // handle for it; other exceptions pass through. The workbook may by then hold some of its
    // sheets.
    try {
        return SummaryBuild(workbook, state, progress).Run(moment);
    } catch (const std::bad_alloc&) {
        return WorkbookFault{WorkbookFaultKind::OutOfMemory, "Out of memory"};
    }
}

SummaryOutcome CreateExcelSummary(const NetworkState& state, const SummaryMoment& moment,
                                  const std::string& folder, const SummaryProgress& progress)
{
    // BuildSummary() already handles its own allocation failures; this block covers creating the
    // workbook, forming the file name and saving.
    try {
        SummaryWorkbook workbook;
        // Returns before the save step, so a build that failed leads to no call of Save().
        if (auto fault = BuildSummary(workbook, state, moment, progress)) return {{}, fault};
        return SaveAsNewFile(folder, SummaryFileStem(state.PatternFileName),
                             [&workbook](const std::string& path) { return workbook.Save(path); });
    } catch (const std::bad_alloc&) {
        return {{}, WorkbookFault{WorkbookFaultKind::OutOfMemory, "Out of memory"}};
    }
}

}   // namespace tolvane
