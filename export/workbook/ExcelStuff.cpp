/*
 * Writes runs of numbered labels onto a sheet through the operations of SheetOperations. The four
 * public writers only work out the rectangle, the fixed headings and the cell of the first
 * numbered label; WriteRun does the sheet work for them all. The first fault ends a run and goes
 * back to the caller, and nothing here undoes the cells already written.
 */
#include "ExcelStuff.h"

#include <limits>
#include <span>

namespace tolvane {

namespace {

// The labels a run writes before its numbered ones.
using FixedLabels = std::span<const std::string_view>;

// Called before the first sheet operation, so a count of 32,768 fails with the sheet untouched,
// while 32,767 passes.
std::optional<WorkbookFault> CheckLabelCount(int count)
{
    if (count > std::numeric_limits<std::int16_t>::max() || count < std::numeric_limits<std::int16_t>::min())
        return WorkbookFault{WorkbookFaultKind::General, "Overflow"};
    return std::nullopt;
}

CellRange Column1(int firstRow, int lastRow) { return {{firstRow, 1}, {lastRow, 1}}; }

// The k-th cell (from 1) of a run that lies in one row or one column.
CellAddress CellOfRun(const CellRange& run, int k)
{
    // In the run (1, 1)..(1, 4), k = 3 gives (1, 3). A single cell counts as a column, which makes
    // no difference for k = 1.
    if (run.First.Row == run.Last.Row && run.First.Column != run.Last.Column)
        return {run.First.Row, run.First.Column + k - 1};
    return {run.First.Row + k - 1, run.First.Column};
}

// Names the run, writes the fixed labels into its first cells and label
// 1..count from cell firstNumbered on, then makes the whole run bold and centred.
std::optional<WorkbookFault> WriteRun(SheetOperations& sheet, std::string_view name, CellRange run,
                                      FixedLabels fixed, std::string_view prefix, int count,
                                      int firstNumbered)
{
    if (auto fault = CheckLabelCount(count)) return fault;
    if (auto fault = sheet.NameRange(name, run)) return fault;
    // k places the fixed labels only, so firstNumbered must lie past them or label 1 overwrites a
    // heading.
    int k = 1;
    for (std::string_view label : fixed)
        if (auto fault = sheet.WriteText(CellOfRun(run, k++), label)) return fault;
    for (int i = 1; i <= count; ++i)
        if (auto fault = sheet.WriteText(CellOfRun(run, firstNumbered + i - 1), NumberedLabel(prefix, i)))
            return fault;
    if (auto fault = sheet.SetBold(run)) return fault;
    return sheet.SetAlignment(run, Alignment::Centre);
}

constexpr std::string_view PatternHeading[] = {"Pattern"};
constexpr std::string_view WeightHeadings[] = {"Type", " Bias"};

}   // namespace

std::string NumberedLabel(std::string_view prefix, int number)
{
    std::string label(prefix);
    label += ' ';
    label += std::to_string(number);
    return label;
}

std::optional<WorkbookFault> WriteColumnLabels(SheetOperations& sheet, std::string_view name,
                                               std::string_view prefix, int count)
{
    // A count of 3 gives (1, 1)..(1, 4), with the numbered labels in columns 2 to 4.
    const CellRange run{{1, 1}, {1, count + 1}};
    return WriteRun(sheet, name, run, PatternHeading, prefix, count, 2);
}

std::optional<WorkbookFault> WriteRowLabels(SheetOperations& sheet, std::string_view name,
                                            std::string_view prefix, int count)
{
    return WriteRun(sheet, name, Column1(2, count + 1), {}, prefix, count, 1);
}

std::optional<WorkbookFault> WriteWeightRowLabels(SheetOperations& sheet, std::string_view name,
                                                  std::string_view prefix, int count)
{
    // With a count of 4 the run covers rows 2 to 7, and the numbered labels start at its third
    // cell, row 4.
    return WriteRun(sheet, name, Column1(2, count + 3), WeightHeadings, prefix, count, 3);
}

std::optional<WorkbookFault> WriteDirectRowLabels(SheetOperations& sheet, std::string_view name,
                                                  std::string_view prefix, int offset, int count)
{
    // WriteRun checks the count alone, so the offset needs its own check here.
    if (auto fault = CheckLabelCount(offset)) return fault;
    // Offset 5 and count 2 give rows 8 to 10, with labels in rows 8 and 9; row 10 is formatted
    // too.
    return WriteRun(sheet, name, Column1(offset + 3, offset + count + 3), {}, prefix, count, 1);
}

}   // namespace tolvane
