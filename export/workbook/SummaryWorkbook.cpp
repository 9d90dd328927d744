#include "SummaryWorkbook.h"

#include "SummaryText.h"
#include "WorkbookZip.h"

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <memory>
#include <new>

namespace tolvane {

namespace {

// What the library could not do with files, in words: its own texts name zip
// error codes ("ZIP_ERRNO"). None for the errors its own text says plainly.
const char* FileOperation(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return "The summary file could not be created";
    case LXW_ERROR_CREATING_TMPFILE:
        return "A working file for the summary could not be made";
    case LXW_ERROR_READING_TMPFILE:
        return "A working file of the summary could not be read back";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return "The summary file could not be written";
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return "The summary is too large for a zip file without its large-file extension";
    default:
        return nullptr;
    }
}

std::optional<WorkbookFault> FaultOf(lxw_error error, int systemError = 0)
{
    if (error == LXW_NO_ERROR) return std::nullopt;
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED)
        return WorkbookFault{WorkbookFaultKind::OutOfMemory, lxw_strerror(error)};
    if (const char* operation = FileOperation(error)) return FileFailure(operation, systemError);
    return WorkbookFault{WorkbookFaultKind::General, lxw_strerror(error)};
}

// The library writes numbers with snprintf, which follows LC_NUMERIC, and a
// desktop program runs in the desktop's locale: with a decimal comma the file
// would hold "0,5", which no reader takes for a number. While the library
// works, this thread formats numbers as the C locale does.
class PointDecimals {
public:
    PointDecimals()
    {
        // The thread's locale with C's numbers, everything else as it was.
        const locale_t current = duplocale(uselocale(locale_t{}));
        if (current == locale_t{}) return;
        classic_ = newlocale(LC_NUMERIC_MASK, "C", current);
        if (classic_ == locale_t{}) {
            freelocale(current);
            return;
        }
        previous_ = uselocale(classic_);
    }
    ~PointDecimals()
    {
        if (classic_ == locale_t{}) return;
        uselocale(previous_);
        freelocale(classic_);
    }
    PointDecimals(const PointDecimals&) = delete;
    PointDecimals& operator=(const PointDecimals&) = delete;

    bool InForce() const { return classic_ != locale_t{}; }

private:
    locale_t classic_{};
    locale_t previous_{};
};

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The library writes a number as its 16 significant digits ("%.16G"). For the
// largest doubles of either sign that text rounds past the largest double and
// reads back as an infinity; they are written a step nearer zero instead, as
// the largest double whose text reads back finite (1.797693134862315E+308).
double ReadsBackFinite(double value)
{
    if (std::fabs(value) < 1e308) return value;
    for (;;) {
        char text[32];
        std::snprintf(text, sizeof text, "%.16G", value);
        if (std::isfinite(std::strtod(text, nullptr))) return value;
        value = std::nextafter(value, 0.0);
    }
}

std::string ColumnLetters(int column)
{
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

std::string AbsoluteCell(CellAddress cell)
{
    std::string text = "$";
    text += ColumnLetters(cell.Column);
    text += '$';
    text += std::to_string(cell.Row);
    return text;
}

// "='Sheet name'!$B$2:$D$6": the formula a workbook name refers to.
std::string RangeFormula(const std::string& sheet, const CellRange& range)
{
    std::string quoted;
    for (char c : sheet) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return "='" + quoted + "'!" + AbsoluteCell(range.First) + ":" + AbsoluteCell(range.Last);
}

constexpr std::size_t StyleCount = 64;

// One shared format per style in use, created when first needed.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}

    lxw_format* For(bool bold, Alignment alignment, NumberFormat format, std::uint8_t key)
    {
        if (key == 0) return nullptr;
        lxw_format*& made = made_[key];
        if (made != nullptr) return made;
        made = workbook_add_format(workbook_);
        if (made == nullptr) return nullptr;
        if (bold) format_set_bold(made);
        if (alignment == Alignment::Centre) format_set_align(made, LXW_ALIGN_CENTER);
        if (alignment == Alignment::Right) format_set_align(made, LXW_ALIGN_RIGHT);
        if (format != NumberFormat::General)
            format_set_num_format(made, std::string(NumberFormatText(format)).c_str());
        return made;
    }

private:
    lxw_workbook* workbook_;
    std::array<lxw_format*, StyleCount> made_{};
};

struct CloseWorkbook {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

}   // namespace

std::string_view NumberFormatText(NumberFormat format)
{
    switch (format) {
    case NumberFormat::TwoDecimals:
        return "###0.00";
    case NumberFormat::Date:
        return "yyyy-mm-dd";
    case NumberFormat::TimeOfDay:
        return "hh:mm:ss";
    case NumberFormat::General:
        break;
    }
    return "General";
}

std::uint8_t SummaryWorkbook::Style::Key() const
{
    return static_cast<std::uint8_t>((Bold ? 1 : 0) | static_cast<int>(TextAlignment) << 1
                                     | static_cast<int>(Format) << 3);
}

std::optional<WorkbookFault> SummaryWorkbook::AddSheet(std::string name)
{
    sheets_.push_back(Sheet{std::move(name), {}, {}});
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::CheckCell(CellAddress cell) const
{
    if (sheets_.empty()) return WorkbookFault{WorkbookFaultKind::General, "The workbook has no sheet."};
    if (cell.Row < 1 || cell.Row > MaxRows || cell.Column < 1 || cell.Column > MaxColumns)
        return FaultOf(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::CheckRange(const CellRange& range) const
{
    if (auto fault = CheckCell(range.First)) return fault;
    return CheckCell(range.Last);
}

SummaryWorkbook::Cell& SummaryWorkbook::CellAt(CellAddress cell)
{
    auto& rows = Active().Rows;
    const auto row = static_cast<std::size_t>(cell.Row);
    const auto column = static_cast<std::size_t>(cell.Column);
    if (rows.size() < row) rows.resize(row);
    auto& cells = rows[row - 1];
    if (cells.size() < column) cells.resize(column);
    return cells[column - 1];
}

// Applies change to every cell of the range, making cells where there were
// none, so that a format covers the whole range, empty cells included.
template <typename Change>
std::optional<WorkbookFault> SummaryWorkbook::ChangeRange(const CellRange& range, Change change)
{
    if (auto fault = CheckRange(range)) return fault;
    for (int row = range.First.Row; row <= range.Last.Row; ++row)
        for (int column = range.First.Column; column <= range.Last.Column; ++column)
            change(CellAt({row, column}));
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::NameRange(std::string_view name, CellRange range)
{
    if (auto fault = CheckRange(range)) return fault;
    const Name placed{sheets_.size() - 1, range};
    if (auto known = names_.find(name); known != names_.end())
        known->second = placed;
    else
        names_.emplace(std::string(name), placed);
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::WriteText(CellAddress cell, std::string_view text)
{
    if (auto fault = CheckCell(cell)) return fault;
    Cell& target = CellAt(cell);
    target.Kind = CellKind::Text;
    target.Text = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(text);
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::WriteNumber(CellAddress cell, double value)
{
    if (auto fault = CheckCell(cell)) return fault;
    if (!std::isfinite(value))
        return WorkbookFault{WorkbookFaultKind::General,
                             "A value to be written is not a finite number (sheet \"" + Active().Name
                                 + "\", cell " + ColumnLetters(cell.Column) + std::to_string(cell.Row)
                                 + ")."};
    Cell& target = CellAt(cell);
    target.Kind = CellKind::Number;
    target.Number = value;
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::WriteDate(CellAddress cell, double serial)
{
    if (auto fault = WriteNumber(cell, serial)) return fault;
    CellAt(cell).CellStyle.Format = NumberFormat::Date;
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::WriteTimeOfDay(CellAddress cell, double fraction)
{
    if (auto fault = WriteNumber(cell, fraction)) return fault;
    CellAt(cell).CellStyle.Format = NumberFormat::TimeOfDay;
    return std::nullopt;
}

std::optional<WorkbookFault> SummaryWorkbook::SetBold(CellRange range)
{
    return ChangeRange(range, [](Cell& cell) { cell.CellStyle.Bold = true; });
}

std::optional<WorkbookFault> SummaryWorkbook::SetAlignment(CellRange range, Alignment alignment)
{
    return ChangeRange(range, [alignment](Cell& cell) { cell.CellStyle.TextAlignment = alignment; });
}

std::optional<WorkbookFault> SummaryWorkbook::SetNumberFormat(CellRange range, NumberFormat format)
{
    return ChangeRange(range, [format](Cell& cell) { cell.CellStyle.Format = format; });
}

std::optional<WorkbookFault> SummaryWorkbook::SetColumnWidth(int column, double width)
{
    if (auto fault = CheckCell({1, column})) return fault;
    Active().Widths[column] = width;
    return std::nullopt;
}

std::size_t SummaryWorkbook::CellCount() const
{
    std::size_t count = 0;
    for (const Sheet& sheet : sheets_)
        for (const auto& row : sheet.Rows)
            for (const Cell& cell : row)
                if (cell.Kind != CellKind::Empty || cell.CellStyle.Key() != 0) ++count;
    return count;
}

std::optional<WorkbookFault> SummaryWorkbook::WriteSheets(lxw_workbook* workbook) const
{
    Formats formats(workbook);
    // Tabs in the reverse order of creation: the last sheet made comes first.
    for (auto sheet = sheets_.rbegin(); sheet != sheets_.rend(); ++sheet) {
        errno = 0;
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet->Name.c_str());
        // In constant memory a sheet is a working file from the start.
        if (worksheet == nullptr)
            return FileFailure("The sheet \"" + sheet->Name + "\" could not be added", errno);
        if (sheet == sheets_.rbegin()) worksheet_activate(worksheet);
        for (const auto& [column, width] : sheet->Widths) {
            const auto index = static_cast<lxw_col_t>(column - 1);
            if (auto fault = FaultOf(worksheet_set_column(worksheet, index, index, width, nullptr)))
                return fault;
        }
        for (std::size_t r = 0; r < sheet->Rows.size(); ++r) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto& cells = sheet->Rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                const std::uint8_t key = cell.CellStyle.Key();
                if (cell.Kind == CellKind::Empty && key == 0) continue;
                lxw_format* format = formats.For(cell.CellStyle.Bold, cell.CellStyle.TextAlignment,
                                                 cell.CellStyle.Format, key);
                if (key != 0 && format == nullptr) return FaultOf(LXW_ERROR_MEMORY_MALLOC_FAILED);
                const auto column = static_cast<lxw_col_t>(c);
                lxw_error error = LXW_NO_ERROR;
                switch (cell.Kind) {
                case CellKind::Number:
                    error =
                        worksheet_write_number(worksheet, row, column, ReadsBackFinite(cell.Number), format);
                    break;
                case CellKind::Text:
                    error = worksheet_write_string(worksheet, row, column, texts_[cell.Text].c_str(), format);
                    break;
                case CellKind::Empty:
                    error = worksheet_write_blank(worksheet, row, column, format);
                    break;
                }
                if (auto fault = FaultOf(error)) return fault;
            }
        }
    }
    // A new workbook starts with one blank sheet; it stays behind the summary's.
    errno = 0;
    if (workbook_add_worksheet(workbook, "Sheet1") == nullptr)
        return FileFailure("The blank sheet could not be added", errno);
    for (const auto& [name, placed] : names_) {
        const std::string formula = RangeFormula(sheets_[placed.Sheet].Name, placed.Range);
        if (auto fault = FaultOf(workbook_define_name(workbook, name.c_str(), formula.c_str()))) return fault;
    }
    return std::nullopt;
}

// The parts every summary holds: the package's own and one per sheet, the
// blank one included.
std::vector<std::string> SummaryWorkbook::RequiredParts() const
{
    std::vector<std::string> parts{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                   "xl/_rels/workbook.xml.rels", "xl/styles.xml"};
    for (std::size_t sheet = 1; sheet <= sheets_.size() + 1; ++sheet)
        parts.push_back("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
    return parts;
}

std::optional<WorkbookFault> SummaryWorkbook::Save(const std::string& path) const
{
    // The library assembles the file through working files. Left to itself it
    // puts them in the system's temporary folder, and a full one there cost
    // the summary every part without a word; beside the summary they share
    // its disk, whose failures the check below catches.
    std::string workingFolder = FolderOf(path);
    errno = 0;
    const PointDecimals pointDecimals;
    if (!pointDecimals.InForce())
        return FileFailure("The number format for the file could not be set up", errno);
    // Rows go out in order, so the library need not hold the sheets a second time.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = workingFolder.data();
    options.use_zip64 = CellCount() > 4'000'000 ? LXW_TRUE : LXW_FALSE;
    errno = 0;
    std::unique_ptr<lxw_workbook, CloseWorkbook> workbook(workbook_new_opt(path.c_str(), &options));
    if (!workbook) return FileFailure("The workbook could not be created", errno);
    if (auto fault = WriteSheets(workbook.get())) return fault;
    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) return FaultOf(closed, errno);
    // The library does not see its working files' writes fail: a file it
    // calls written may hold empty or cut-short parts.
    if (const auto problem = IncompleteArchive(path, RequiredParts()))
        return WorkbookFault{WorkbookFaultKind::General,
                             "The summary came out incomplete (" + *problem
                                 + "): part of it could not be written to the disk, as happens when the disk "
                                   "is full."};
    return std::nullopt;
}

}   // namespace tolvane
