#pragma once
// The workbook a summary builds, held in memory while it is built and written
// to an .xlsx file at the end.
//
// The summary writes values first and formats whole ranges afterwards, and a
// name may be defined on one sheet and moved to another later; an .xlsx file
// wants each cell's format when the cell is written and each name once. So the
// sheets are kept here cell by cell, every range operation is applied to the
// cells it covers (writing blank formatted cells where there is no value), and
// Save() writes the final state: the sheets with their tabs in the reverse
// order of creation (the last one first and active), then one blank sheet as
// a new workbook starts with, and every name where it ended.

#include "ExcelStuff.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct lxw_workbook;

namespace tolvane {

// The number format of a cell.
enum class NumberFormat : std::uint8_t { General, TwoDecimals, Date, TimeOfDay };

// The format texts written for them ("###0.00" for the data ranges).
std::string_view NumberFormatText(NumberFormat format);

class SummaryWorkbook : public SheetOperations {
public:
    // The largest sheet an .xlsx file allows.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    // A new sheet, inserted before the active one, becomes the active sheet.
    [[nodiscard]] std::optional<WorkbookFault> AddSheet(std::string name);

    [[nodiscard]] std::optional<WorkbookFault> NameRange(std::string_view name, CellRange range) override;
    [[nodiscard]] std::optional<WorkbookFault> WriteText(CellAddress cell, std::string_view text) override;
    [[nodiscard]] std::optional<WorkbookFault> SetBold(CellRange range) override;
    [[nodiscard]] std::optional<WorkbookFault> SetAlignment(CellRange range, Alignment alignment) override;

    // A finite double; infinities and NaN have no place in a workbook.
    [[nodiscard]] std::optional<WorkbookFault> WriteNumber(CellAddress cell, double value);
    // A date, days since 1899-12-30, or a time of day, a fraction of a day;
    // each gets its own number format.
    [[nodiscard]] std::optional<WorkbookFault> WriteDate(CellAddress cell, double serial);
    [[nodiscard]] std::optional<WorkbookFault> WriteTimeOfDay(CellAddress cell, double fraction);
    [[nodiscard]] std::optional<WorkbookFault> SetNumberFormat(CellRange range, NumberFormat format);
    // In character units; applies to the whole column of the active sheet.
    [[nodiscard]] std::optional<WorkbookFault> SetColumnWidth(int column, double width);

    // Writes the workbook to path (which it creates or replaces), its working
    // files in the same folder, and reads the file back to see it whole.
    [[nodiscard]] std::optional<WorkbookFault> Save(const std::string& path) const;

    // What the tests of the model look at.
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    std::size_t CellCount() const;

private:
    enum class CellKind : std::uint8_t { Empty, Number, Text };

    // Bold, alignment and number format packed, so formats are shared.
    struct Style {
        bool Bold = false;
        Alignment TextAlignment = Alignment::General;
        NumberFormat Format = NumberFormat::General;

        std::uint8_t Key() const;
    };

    struct Cell {
        double Number = 0;
        std::uint32_t Text = 0;   // index into texts_
        CellKind Kind = CellKind::Empty;
        Style CellStyle;
    };

    struct Sheet {
        std::string Name;
        std::vector<std::vector<Cell>> Rows;   // Rows[r - 1][c - 1]
        std::map<int, double> Widths;          // by column
    };

    struct Name {
        std::size_t Sheet;   // index in creation order
        CellRange Range;
    };

    std::optional<WorkbookFault> CheckCell(CellAddress cell) const;
    std::optional<WorkbookFault> CheckRange(const CellRange& range) const;
    Cell& CellAt(CellAddress cell);
    template <typename Change>
    std::optional<WorkbookFault> ChangeRange(const CellRange& range, Change change);
    Sheet& Active() { return sheets_.back(); }

    std::optional<WorkbookFault> WriteSheets(lxw_workbook* workbook) const;
    std::vector<std::string> RequiredParts() const;

    std::vector<Sheet> sheets_;   // in creation order; the last is the active one
    std::vector<std::string> texts_;
    std::map<std::string, Name, std::less<>> names_;
};

}   // namespace tolvane
