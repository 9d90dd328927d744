// The summary workbook: the file read back with openpyxl for the exclusive-or
// fixtures, the 41 progress steps, where files go, and how a build fails.

#include "CreateExcelSummary.h"
#include "SummaryFile.h"
#include "SummaryFixtures.h"
#include "SummaryText.h"
#include "SummaryWorkbook.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using fixtures::SummaryFixture;

// A fresh folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tolvane-summary-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        if (std::getenv("TOLVANE_KEEP_SUMMARY") == nullptr) fs::remove_all(path_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return path_; }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the read-back script; its report, and whether it found everything as expected.
std::pair<bool, std::string> ReadBack(const std::string& workbook, const std::string& networkJson)
{
    const std::string command = "/usr/bin/python3 '" TOLVANE_SUMMARY_CHECKER "' '" + workbook + "' '" + networkJson + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string report;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, n);
    return {pclose(pipe) == 0, report};
}

}   // namespace

namespace fixtures {
void PrintTo(const SummaryFixture& fixture, std::ostream* out) { *out << fixture.name; }
}   // namespace fixtures

namespace {

class SummaryReadBack : public testing::TestWithParam<SummaryFixture> {};

TEST_P(SummaryReadBack, EverySheetCellFormatAndNameAsTheRulesSay)
{
    TemporaryFolder folder;
    const NetworkState state = fixtures::XorSummaryState(GetParam());
    std::vector<int> steps;
    const SummaryOutcome outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(),
                                                      [&steps](int step) { steps.push_back(step); });
    ASSERT_EQ(outcome.fault, std::nullopt) << outcome.fault->description;
    EXPECT_EQ(outcome.path, (folder.path() / "xor summary 1.xlsx").string());
    EXPECT_EQ(static_cast<int>(steps.size()), SummarySteps);
    std::ofstream(folder.path() / "network.json") << fixtures::FixtureJson(state, fixtures::FixedMoment);
    const auto [same, report] = ReadBack(outcome.path, (folder.path() / "network.json").string());
    EXPECT_TRUE(same) << report;
}

INSTANTIATE_TEST_SUITE_P(Xor, SummaryReadBack,
                         testing::Values(SummaryFixture{"TwoHidden"}, SummaryFixture{"DirectConnections", 2, true},
                                         SummaryFixture{"NoHiddenUnits", 0, false},
                                         SummaryFixture{"NoHiddenUnitsButDirect", 0, true},
                                         SummaryFixture{"OneHistoryRow", 2, false, 1},
                                         SummaryFixture{"ThreeHiddenDirect", 3, true, 2},
                                         SummaryFixture{"LargestAndSmallestDoubles", 2, true, 3, true}),
                         [](const testing::TestParamInfo<SummaryFixture>& info) { return info.param.name; });

TEST(Summary, CountsFortyOneStepsInOrder)
{
    SummaryWorkbook book;
    std::vector<int> steps;
    ASSERT_EQ(BuildSummary(book, fixtures::XorSummaryState({"xor", 2, true}), fixtures::FixedMoment,
                           [&steps](int step) { steps.push_back(step); }),
              std::nullopt);
    std::vector<int> expected(SummarySteps);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(book.SheetCount(), 9);
}

TEST(Summary, SpreadsheetDatesCountFromTheLastDayOf1899)
{
    EXPECT_EQ(SpreadsheetDate({1900, 3, 1}), 61);
    EXPECT_EQ(SpreadsheetDate({2000, 1, 1}), 36526);
    EXPECT_EQ(SpreadsheetTimeOfDay({2000, 1, 1, 12, 0, 0}), 0.5);
    EXPECT_EQ(SpreadsheetTimeOfDay({2000, 1, 1, 6, 0, 0}), 0.25);
}

// A build that fails stops at the step where it failed and reports why.
struct FailureCase {
    const char* name;
    void (*spoil)(NetworkState&);
    int lastStep;
    const char* description;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SummaryFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(SummaryFailures, StopAtTheStepAndLeaveNoFile)
{
    TemporaryFolder folder;
    NetworkState state = fixtures::XorSummaryState({"xor"});
    GetParam().spoil(state);
    int lastStep = 0;
    const SummaryOutcome outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(),
                                                      [&lastStep](int step) { lastStep = step; });
    ASSERT_TRUE(outcome.fault.has_value());
    EXPECT_EQ(outcome.fault->kind, WorkbookFaultKind::General);
    EXPECT_EQ(outcome.fault->description, GetParam().description);
    EXPECT_EQ(lastStep, GetParam().lastStep);
    EXPECT_TRUE(outcome.path.empty());
    EXPECT_TRUE(folder.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Summary, SummaryFailures,
    testing::Values(
        // More inputs than 16 bits count: the label writers' counter overflows
        // once the "Inputs" sheet is added.
        FailureCase{"InputCountAbove16Bits",
                    [](NetworkState& s) {
                        s.NumInputs = 32768;
                        s.InputPatterns.Dimension(s.NumPatterns, s.NumInputs);
                    },
                    3, "Overflow"},
        // Wider than a sheet: the column labels leave the sheet.
        FailureCase{"WiderThanASheet",
                    [](NetworkState& s) {
                        s.NumInputs = 20000;
                        s.InputPatterns.Dimension(s.NumPatterns, s.NumInputs);
                    },
                    3, "Worksheet row or column index out of range."},
        FailureCase{"AWeightThatIsNotFinite",
                    [](NetworkState& s) { s.InputHiddenWeights(2, 1) = std::numeric_limits<double>::infinity(); },
                    26,
                    "A value to be written is not a finite number (sheet \"Hidden Unit Weights\", cell B5)."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SummaryFile, ASecondSummaryIsANewFileAndTheFirstIsUntouched)
{
    TemporaryFolder folder;
    NetworkState state = fixtures::XorSummaryState({"xor"});
    const SummaryOutcome first = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    ASSERT_EQ(first.fault, std::nullopt);
    const std::string firstBytes = ReadAll(first.path);
    state.EpochCount = 99;
    const SummaryOutcome second = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    ASSERT_EQ(second.fault, std::nullopt);
    EXPECT_EQ(second.path, (folder.path() / "xor summary 2.xlsx").string());
    EXPECT_EQ(ReadAll(first.path), firstBytes);
    EXPECT_NE(ReadAll(second.path), firstBytes);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"xor summary 1.xlsx", "xor summary 2.xlsx"}));
}

TEST(SummaryFile, TakesTheFirstFreeNumberAndNeverOverwrites)
{
    TemporaryFolder folder;
    std::ofstream(folder.path() / "xor summary 1.xlsx") << "someone else's";
    std::ofstream(folder.path() / "xor summary 3.xlsx") << "another";
    const SummaryOutcome outcome = SaveAsNewFile(folder.path().string(), "xor summary", [](const std::string& path) {
        std::ofstream(path) << "new";
        return WorkbookStatus{};
    });
    ASSERT_EQ(outcome.fault, std::nullopt);
    EXPECT_EQ(outcome.path, (folder.path() / "xor summary 2.xlsx").string());
    EXPECT_EQ(ReadAll(folder.path() / "xor summary 1.xlsx"), "someone else's");
    EXPECT_EQ(ReadAll(folder.path() / "xor summary 2.xlsx"), "new");
}

TEST(SummaryFile, AFinishedSummaryHasTheUsualRightsNotThoseOfATemporaryFile)
{
    TemporaryFolder folder;
    const SummaryOutcome outcome = SaveAsNewFile(folder.path().string(), "s", [](const std::string& path) {
        std::ofstream(path) << "x";
        return WorkbookStatus{};
    });
    ASSERT_EQ(outcome.fault, std::nullopt);
    const mode_t mask = umask(0);
    umask(mask);
    const auto expected = static_cast<fs::perms>(0666 & ~mask);
    EXPECT_EQ(fs::status(outcome.path).permissions(), expected);
}

TEST(SummaryFile, AFailedWriteLeavesNothingBehind)
{
    TemporaryFolder folder;
    const SummaryOutcome outcome = SaveAsNewFile(folder.path().string(), "xor summary", [](const std::string& path) {
        std::ofstream(path) << "half a workbook";
        return WorkbookStatus{WorkbookFault{WorkbookFaultKind::General, "disk full"}};
    });
    EXPECT_EQ(outcome.fault, (WorkbookFault{WorkbookFaultKind::General, "disk full"}));
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(SummaryFile, MakesTheFolderAndRefusesOneThatCannotBe)
{
    TemporaryFolder folder;
    const fs::path nested = folder.path() / "a" / "b";
    const SummaryOutcome made = SaveAsNewFile(nested.string(), "s", [](const std::string& path) {
        std::ofstream(path) << "x";
        return WorkbookStatus{};
    });
    EXPECT_EQ(made.path, (nested / "s 1.xlsx").string());
    std::ofstream(folder.path() / "plain file") << "x";
    const SummaryOutcome refused = SaveAsNewFile((folder.path() / "plain file" / "sub").string(), "s",
                                                 [](const std::string&) { return WorkbookStatus{}; });
    ASSERT_TRUE(refused.fault.has_value());
    EXPECT_EQ(refused.fault->kind, WorkbookFaultKind::General);
}

TEST(SummaryFile, StemsComeFromThePatternFileName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"xor.net", "xor summary"}, {"iris.data.net", "iris.data summary"}, {"", "Tolvane summary"},
        {"noextension", "noextension summary"}, {".net", ".net summary"}};
    for (const auto& [name, stem] : cases) EXPECT_EQ(SummaryFileStem(name), stem == ".net summary" ? "_net summary" : stem) << name;
}

TEST(SummaryText, TheTwoFormsOfTheFailureMessage)
{
    EXPECT_EQ(SummaryFailureText({WorkbookFaultKind::OutOfMemory, "ignored"}, "a@b.org"),
              "Out of memory error: \rPlease try closing some applications and retrying.\r");
    EXPECT_EQ(SummaryFailureText({WorkbookFaultKind::General, "Overflow"}, "a@b.org"),
              "This version of the code has encountered an error with excel.\r"
              "It would be helpful if you could report this error to a@b.org\r"
              "Please include the following error message as well as\r"
              "where the error occured and what version of windows you are using:\r"
              "Overflow");
}

}   // namespace
}   // namespace tolvane
