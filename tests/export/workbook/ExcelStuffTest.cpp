// The label writers against a sheet that records what it is asked, so every
// name, cell and format of a run can be checked without a file.

#include "ExcelStuff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Row comes before column, both counted from 1, so "(13,1)" is cell A13.
std::string At(CellAddress cell)
{
    std::string text = "(";
    text += std::to_string(cell.Row);
    text += ',';
    text += std::to_string(cell.Column);
    text += ')';
    return text;
}
std::string Span(CellRange range) { return At(range.First) + "-" + At(range.Last); }

// Records each operation as one line; fails the operation numbered failAt (from 1).
class RecordingSheet : public SheetOperations {
public:
    std::vector<std::string> log;
    // At 0 nothing is refused, since the log already holds at least one line when the two are
    // compared.
    int failAt = 0;

    std::optional<WorkbookFault> NameRange(std::string_view name, CellRange range) override
    {
        return Record("name " + std::string(name) + " " + Span(range));
    }
    std::optional<WorkbookFault> WriteText(CellAddress cell, std::string_view text) override
    {
        return Record("text " + At(cell) + " [" + std::string(text) + "]");
    }
    std::optional<WorkbookFault> SetBold(CellRange range) override { return Record("bold " + Span(range)); }
    std::optional<WorkbookFault> SetAlignment(CellRange range, Alignment alignment) override
    {
        return Record(std::string(alignment == Alignment::Centre ? "centre " : "other ") + Span(range));
    }

private:
    // The four operations share this log, so failAt counts across names, texts, bold and alignment
    // together.
    std::optional<WorkbookFault> Record(std::string line)
    {
        // Logged before the check, so a refused operation is still the last line and the log's
        // size equals failAt at that moment.
        log.push_back(std::move(line));
        if (static_cast<int>(log.size()) == failAt)
            return WorkbookFault{WorkbookFaultKind::General, "refused"};
        return std::nullopt;
    }
};

using Writer = std::function<std::optional<WorkbookFault>(SheetOperations&)>;

struct LabelCase {
    const char* name;
    Writer write;
    std::vector<std::string> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure message
// instead of the struct's raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class LabelRuns : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelRuns, NameFirstThenLabelsThenBoldAndCentre)
{
    RecordingSheet sheet;
    EXPECT_EQ(GetParam().write(sheet), std::nullopt);
    // The whole log is compared, so an extra, missing or misplaced operation fails as well as a
    // wrong cell.
    EXPECT_EQ(sheet.log, GetParam().expected);
}

// The prefix ends in a space and the number brings another, hence two spaces in "OUT  1". Row
// labels start in row 2, so label 12 is in row 13. Weight rows put Type and Bias in rows 2 and 3,
// so unit n is in row 3 + n. Direct rows called with 3 and 2 start at row 3 + 3 = 6; the name runs
// on to row 8 while the two texts fill rows 6 and 7.
INSTANTIATE_TEST_SUITE_P(
    ExcelStuff, LabelRuns,
    testing::Values(
        LabelCase{
            "ColumnLabelsOfNoUnitsNameOnlyTheCorner",
            [](SheetOperations& s) { return WriteColumnLabels(s, "InLabels", "IN ", 0); },
            {"name InLabels (1,1)-(1,1)", "text (1,1) [Pattern]", "bold (1,1)-(1,1)", "centre (1,1)-(1,1)"}},
        LabelCase{"ColumnLabelsRunAcrossRow1",
                  [](SheetOperations& s) { return WriteColumnLabels(s, "OutLabels", "OUT ", 2); },
                  {"name OutLabels (1,1)-(1,3)", "text (1,1) [Pattern]", "text (1,2) [OUT  1]",
                   "text (1,3) [OUT  2]", "bold (1,1)-(1,3)", "centre (1,1)-(1,3)"}},
        LabelCase{"RowLabelsKeepThePrefixUnchanged",
                  [](SheetOperations& s) { return WriteRowLabels(s, "PatLabels", "PAT ", 12); },
                  {"name PatLabels (2,1)-(13,1)", "text (2,1) [PAT  1]", "text (3,1) [PAT  2]",
                   "text (4,1) [PAT  3]", "text (5,1) [PAT  4]", "text (6,1) [PAT  5]", "text (7,1) [PAT  6]",
                   "text (8,1) [PAT  7]", "text (9,1) [PAT  8]", "text (10,1) [PAT  9]",
                   "text (11,1) [PAT  10]", "text (12,1) [PAT  11]", "text (13,1) [PAT  12]",
                   "bold (2,1)-(13,1)", "centre (2,1)-(13,1)"}},
        LabelCase{"WeightRowLabelsOfNoUnitsWriteTypeAndBias",
                  [](SheetOperations& s) { return WriteWeightRowLabels(s, "InLabels", "HID ", 0); },
                  {"name InLabels (2,1)-(3,1)", "text (2,1) [Type]", "text (3,1) [ Bias]", "bold (2,1)-(3,1)",
                   "centre (2,1)-(3,1)"}},
        LabelCase{"WeightRowLabelsFollowTypeAndBias",
                  [](SheetOperations& s) { return WriteWeightRowLabels(s, "InLabels", "IN ", 2); },
                  {"name InLabels (2,1)-(5,1)", "text (2,1) [Type]", "text (3,1) [ Bias]",
                   "text (4,1) [IN  1]", "text (5,1) [IN  2]", "bold (2,1)-(5,1)", "centre (2,1)-(5,1)"}},
        LabelCase{"DirectRowsLeaveTheLastNamedCellEmpty",
                  [](SheetOperations& s) { return WriteDirectRowLabels(s, "InLabels2", "IN ", 3, 2); },
                  {"name InLabels2 (6,1)-(8,1)", "text (6,1) [IN  1]", "text (7,1) [IN  2]",
                   "bold (6,1)-(8,1)", "centre (6,1)-(8,1)"}}),
    [](const testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST(ExcelStuff, ACountAbove16BitsOverflowsBeforeAnythingIsWritten)
{
    // 32767 is the largest signed 16-bit count, so 32768 is the first that must fail. The direct
    // writer takes two counts and appears twice, once with each too large.
    for (const Writer& write : std::vector<Writer>{
             [](SheetOperations& s) { return WriteColumnLabels(s, "InLabels", "IN ", 32768); },
             [](SheetOperations& s) { return WriteRowLabels(s, "PatLabels", "PAT ", 40000); },
             [](SheetOperations& s) { return WriteWeightRowLabels(s, "InLabels", "IN ", 32768); },
             [](SheetOperations& s) { return WriteDirectRowLabels(s, "InLabels2", "IN ", 1, 32768); },
             [](SheetOperations& s) { return WriteDirectRowLabels(s, "InLabels2", "IN ", 32768, 1); }}) {
        RecordingSheet sheet;
        EXPECT_EQ(write(sheet), (WorkbookFault{WorkbookFaultKind::General, "Overflow"}));
        // An empty log shows that the count is checked before the range is even named.
        EXPECT_TRUE(sheet.log.empty());
    }
    RecordingSheet sheet;
    EXPECT_EQ(WriteRowLabels(sheet, "PatLabels", "PAT ", 32767), std::nullopt);
    // Entry 0 is the name, so entry n is label n, in row n + 1. The last row, 32768, is itself
    // past the 16-bit limit, which therefore applies to the count and not to the row.
    EXPECT_EQ(sheet.log.at(32767), "text (32768,1) [PAT  32767]");
}

TEST(ExcelStuff, TheFirstFailingOperationEndsTheRun)
{
    // For two labels, operations 1 to 5 are the name, three texts and the bold format.
    for (int failAt = 1; failAt <= 5; ++failAt) {
        RecordingSheet sheet;
        sheet.failAt = failAt;
        EXPECT_EQ(WriteColumnLabels(sheet, "OutLabels", "OUT ", 2),
                  (WorkbookFault{WorkbookFaultKind::General, "refused"}));
        // A writer that went on after the refusal would leave a longer log.
        EXPECT_EQ(static_cast<int>(sheet.log.size()), failAt) << "failing operation " << failAt;
    }
}

}   // namespace
}   // namespace tolvane
