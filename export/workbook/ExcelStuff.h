#pragma once
// The label writers of the summary workbook: runs of numbered labels ("IN  1",
// "PAT  12") across row 1 or down column 1 of the active sheet, each run given
// a workbook-wide name and made bold and centred.
//
// They work over the few sheet operations below, so they can be tested against
// a recording sheet without writing a file. They handle no errors themselves:
// the first failure of an operation is handed straight back to the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// (row, column) on a sheet, both counted from 1; column 1 is column A.
struct CellAddress {
    int Row = 1;
    int Column = 1;

    bool operator==(const CellAddress&) const = default;
};

// The rectangle spanned by two cells, first above and left of last.
struct CellRange {
    CellAddress First;
    CellAddress Last;

    bool operator==(const CellRange&) const = default;
};

enum class WorkbookFaultKind : std::uint8_t { OutOfMemory, General };

// Why a summary stopped: out of memory, or anything else with its description.
struct WorkbookFault {
    WorkbookFaultKind Kind = WorkbookFaultKind::General;
    std::string Description;

    bool operator==(const WorkbookFault&) const = default;
};

enum class Alignment : std::uint8_t { General, Centre, Right };

// What the label writers need of the active sheet of the workbook being built.
// Each operation, like every writer here, gives the fault that stopped it, or
// nothing when it succeeded.
class SheetOperations {
public:
    virtual ~SheetOperations() = default;

    // A workbook-wide name; a name that exists already moves to this range.
    [[nodiscard]] virtual std::optional<WorkbookFault> NameRange(std::string_view name, CellRange range) = 0;
    [[nodiscard]] virtual std::optional<WorkbookFault> WriteText(CellAddress cell, std::string_view text) = 0;
    [[nodiscard]] virtual std::optional<WorkbookFault> SetBold(CellRange range) = 0;
    [[nodiscard]] virtual std::optional<WorkbookFault> SetAlignment(CellRange range, Alignment alignment) = 0;

protected:
    SheetOperations() = default;
    SheetOperations(const SheetOperations&) = default;
    SheetOperations& operator=(const SheetOperations&) = default;
};

// The label of number i: the prefix, one space, the number ("IN " and 1 give "IN  1").
std::string NumberedLabel(std::string_view prefix, int number);

// Counts are 16-bit: a count above 32,767 fails with an overflow before
// anything is written.
// "Pattern" in (1, 1), label i in (1, i+1); the run (1, 1)..(1, count+1) is named.
[[nodiscard]] std::optional<WorkbookFault> WriteColumnLabels(SheetOperations& sheet, std::string_view name,
                                                             std::string_view prefix, int count);
// Label i in (i+1, 1); the run (2, 1)..(count+1, 1) is named.
[[nodiscard]] std::optional<WorkbookFault> WriteRowLabels(SheetOperations& sheet, std::string_view name,
                                                          std::string_view prefix, int count);
// "Type" in (2, 1), " Bias" in (3, 1), label i in (i+3, 1); the run (2, 1)..(count+3, 1) is named.
[[nodiscard]] std::optional<WorkbookFault> WriteWeightRowLabels(SheetOperations& sheet, std::string_view name,
                                                                std::string_view prefix, int count);
// Label i in (offset+2+i, 1); the run (offset+3, 1)..(offset+count+3, 1) is
// named, so its last cell stays empty.
[[nodiscard]] std::optional<WorkbookFault> WriteDirectRowLabels(SheetOperations& sheet, std::string_view name,
                                                                std::string_view prefix, int offset,
                                                                int count);

}   // namespace tolvane
