// The results file: quoting, reading back (a line cut short by a crash is no
// row), the summary per condition worked out by hand, rows put back in run
// order, and the progress line.

#include "ResultsTable.h"
#include "Progress.h"
#include "RunPool.h"
#include "Summary.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::batch {
namespace {

TEST(ResultsCsv, FieldsAreQuotedOnlyWhereTheyMustBeAndSplitBack)
{
    const struct {
        std::string field;
        std::string written;
    } cases[] = {{"plain", "plain"},
                 {"", ""},
                 {"a,b", "\"a,b\""},
                 {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"two\nlines", "\"two\nlines\""}};
    std::vector<std::string> fields;
    std::string line;
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.field), c.written);
        fields.push_back(c.field);
        // The line is joined from the expected texts, not from CsvField. The comma depends on the
        // line being empty, so the first case must not be the empty field.
        line += (line.empty() ? "" : ",") + c.written;
    }
    EXPECT_EQ(CsvLine(fields), line + "\n");
    // The split takes a line without its final newline, yet the newline inside quotes must come
    // back as part of its field.
    EXPECT_EQ(SplitCsvLine(line), fields);
    // These three give no fields at all: a quote never closed, a quote inside a bare field, and
    // text after a closing quote.
    EXPECT_FALSE(SplitCsvLine("\"open"));
    EXPECT_FALSE(SplitCsvLine("a\"b"));
    EXPECT_FALSE(SplitCsvLine("\"a\"b"));
}

// A row of the results file with the given run, condition, outcome.
std::string Row(int run, int condition, const std::string& stopped, int epochs, const std::string& sse,
                const std::string& study = "00000000000000aa")
{
    std::vector<std::string> fields{std::to_string(run), std::to_string(condition)};
    // There is one made-up setting for each key, such as "s2" for condition 2, so the row keeps
    // the right width when keys are added or removed.
    for (std::size_t k = 0; k < ConditionKeys().size(); ++k)
        fields.push_back("s" + std::to_string(condition));
    for (const std::string& f : {std::to_string(run), std::to_string(epochs), stopped, std::string(), sse,
                                 std::string("1"), std::string("0"), study})
        fields.push_back(f);
    return CsvLine(fields);
}

TEST(ResultsCsv, ALineCutShortIsNoRowAndIsLeftOut)
{
    const std::string whole =
        ResultHeaderLine() + Row(1, 1, "all hits", 10, "0.5") + Row(2, 1, "all hits", 12, "0.25");
    const std::string cut = Row(3, 1, "all hits", 14, "0.125");
    // Half of the third row has no newline. It is dropped without a problem being reported, and
    // WholeBytes stops at the end of the second row.
    const ResultsFile read = ReadResultsText(whole + cut.substr(0, cut.size() / 2), "out.csv");
    ASSERT_FALSE(read.Problem) << *read.Problem;
    ASSERT_EQ(read.Rows.size(), 2u);
    EXPECT_EQ(read.Rows[1].Id, 2);
    EXPECT_EQ(read.WholeBytes, whole.size());
    EXPECT_EQ(read.Rows[0].StudyChecksum, "00000000000000aa");

    // A header cut short is an empty file, nothing more.
    const ResultsFile header = ReadResultsText(ResultHeaderLine().substr(0, 10), "out.csv");
    EXPECT_FALSE(header.Problem);
    EXPECT_EQ(header.WholeBytes, 0u);
}

TEST(ResultsCsv, AnotherFileOrARepeatedRunIsRefused)
{
    EXPECT_EQ(*ReadResultsText("name,age\nx,3\n", "people.csv").Problem,
              "people.csv: not a results file of this version of tolvane-batch (its first line differs)");
    const std::string twice =
        ResultHeaderLine() + Row(1, 1, "all hits", 10, "0.5") + Row(1, 1, "all hits", 10, "0.5");
    EXPECT_EQ(*ReadResultsText(twice, "out.csv").Problem, "out.csv, line 3: run 1 is there twice");
    EXPECT_EQ(*ReadResultsText(ResultHeaderLine() + "1,2,3\n", "out.csv").Problem,
              "out.csv, line 2: not a row of results");
}

TEST(Summary, QuartilesInterpolateBetweenOrderStatistics)
{
    // The rank is the fraction times one less than the count: 0.25 times 3 is 0.75, so the result
    // lies three quarters of the way from 10 to 20. A single value has rank 0 and is its own
    // quartile.
    EXPECT_EQ(Quantile({10, 20, 30, 40}, 0.25), 17.5);   // rank 0.75
    EXPECT_EQ(Quantile({10, 20, 30, 40}, 0.5), 25);      // rank 1.5
    EXPECT_EQ(Quantile({10, 20, 30, 40}, 0.75), 32.5);   // rank 2.25
    EXPECT_EQ(Quantile({7}, 0.25), 7);
    EXPECT_EQ(Quantile({1, 2, 3, 4, 5}, 0.5), 3);
}

TEST(Summary, EachConditionFromItsRowsWorkedOutByHand)
{
    std::string text = ResultHeaderLine();
    // Condition 1: all hits at 400, 100 and 200 epochs, one run to the maximum;
    // final SSE 0.5, 0.25, 0.125 and 0.125 (mean 0.25).
    text += Row(1, 1, "all hits", 400, "0.5") + Row(2, 1, "maximum epochs", 1000, "0.25")
        + Row(3, 1, "all hits", 100, "0.125") + Row(4, 1, "all hits", 200, "0.125");
    // Condition 2: a fault (no SSE) and a run to the maximum: no epochs to all hits.
    text += Row(5, 2, "fault", 3, "") + Row(6, 2, "maximum epochs", 1000, "1.5");
    const ResultsFile read = ReadResultsText(text, "out.csv");
    ASSERT_FALSE(read.Problem);

    const std::string summary = SummaryText(read.Rows);
    std::string expected = CsvLine(SummaryColumns());
    // The settings columns are built from the keys just as Row() builds them, each with its
    // leading comma.
    const auto settings = [](int condition) {
        std::string s;
        for (std::size_t k = 0; k < ConditionKeys().size(); ++k) s += ",s" + std::to_string(condition);
        return s;
    };
    // Epochs 100, 200, 400: ranks 0.5, 1 and 1.5 give 150, 200 and 300.
    expected += "1" + settings(1) + ",4,3,0,150,200,300,0.25\n";
    // Two runs, none with all hits, one fault. The three epoch fields stay empty rather than 0,
    // and the mean comes from the one run that has an SSE.
    expected += "2" + settings(2) + ",2,0,1,,,,1.5\n";
    EXPECT_EQ(summary, expected);
}

TEST(RowOrder, RowsThatFinishEarlyWaitForTheirTurn)
{
    // The numbers have gaps, as in a shard: a row's turn depends on this list, not on counting
    // upwards.
    RowOrder order({3, 5, 8, 9});
    order.Add({5, false, "", "five\n", ""});
    EXPECT_TRUE(order.Take().empty());
    order.Add({3, false, "", "three\n", ""});
    order.Add({9, false, "", "nine\n", ""});
    // Run 3 frees itself and the waiting 5. Run 9 stays behind, since 8 comes before it and has
    // not finished.
    const auto due = order.Take();
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].Id, 3);
    EXPECT_EQ(due[1].Id, 5);
    order.Add({8, false, "", "eight\n", ""});
    const auto rest = order.Take();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].Line, "nine\n");
    EXPECT_TRUE(order.Done());
}

TEST(RowOrder, ARowSurvivesPackingForAnotherProcess)
{
    // The line holds commas, quotes and a newline, which the packing must not take for its own
    // separators.
    const FinishedRow row{42, false, "", "42,1,\"a,b\"\n", "42,0.5\n"};
    const auto back = UnpackedRow(PackedRow(row));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Id, 42);
    EXPECT_EQ(back->Line, row.Line);
    EXPECT_EQ(back->Times, row.Times);
    EXPECT_FALSE(UnpackedRow("garbage"));
}

TEST(Progress, TheLineCountsRunsRateAndTimeLeft)
{
    // 280 runs left at 35 runs a second: 8 seconds.
    EXPECT_EQ(ProgressLine(120, 400, 35, 10), "[###-------] 120/400 runs  35.0 runs/s  8 s left");
    // With no rate and no width, the bar, the rate and the time left are all omitted.
    EXPECT_EQ(ProgressLine(0, 400, 0, 0), "0/400 runs");
    EXPECT_EQ(DurationText(125), "2:05");
    // 3725 seconds are 3600 plus 2 times 60 plus 5; minutes get two digits once there are hours.
    EXPECT_EQ(DurationText(3725), "1:02:05");
    EXPECT_EQ(DurationText(59.4), "59 s");
}

TEST(ResultsCsv, CompanionFilesAreNamedAfterTheResults)
{
    EXPECT_EQ(TimesPath("out/xor.csv"), "out/xor.times.csv");
    EXPECT_EQ(SummaryPath("out/xor.csv"), "out/xor.summary.csv");
    // A name without ".csv" has nothing to replace, so the ending is simply added.
    EXPECT_EQ(SummaryPath("results"), "results.summary.csv");
}

}   // namespace
}   // namespace tolvane::batch
